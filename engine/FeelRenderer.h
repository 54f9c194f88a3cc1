#pragma once

#include "engine/Pattern.h"

#include <vector>

// Inputs of the feel renderer, gathered by PindrelProcessor::makeFeelSettings.
struct FeelSettings
{
    double swing = 0.56;
    double humanizeMs = 0.0;
    float humanize = 0.0f;
    float accent = 0.5f;
    double tempo = 130.0;
    std::array<double, pn::numRows> rowNudgeMs {};
    std::array<double, pn::numRows> rowSwing {};
    bool useHitOffsets = true;
    bool hasGroove = false;
    std::array<float, 16> grooveVelocity {};
    std::array<double, 16> grooveTiming {};
};

// One scheduled hit.
struct PlaybackEvent
{
    double time = 0.0; // beats from the pattern start at the tempo the list is timed for, in [0, bars x 4)
    int32_t row = 0;
    float velocity = 0.0f;
    int32_t note = 0;
    double lengthBeats = 0.0;
    int32_t stepIndex = 0;
    uint8_t chance = 100;
    int32_t pitchOffset = 0;
    // The start in two parts: beats that do not depend on the tempo (swung grid position, groove
    // shift, roll stroke) and milliseconds (humanise, row nudge, hit offset). `time` is their sum
    // at one tempo, wrapped into the loop; the audio thread times its lists again for a new tempo.
    double gridBeat = 0.0;
    double offsetMs = 0.0;

    // Whether the event sounds in the given loop cycle; a fixed hash of step,
    // row and cycle. Negative cycles (host pre-roll) are hashed as their
    // two's-complement 64-bit value.
    bool passesChance (int64_t cycle) const noexcept;
};

using PlaybackEvents = std::vector<PlaybackEvent>;

// Room for the event sort, which never allocates: the renderer keeps one on its stack, the audio
// thread one made with the processor.
struct EventSortScratch
{
    struct Key
    {
        double time;
        uint32_t order;
        uint32_t index;
    };
    std::array<Key, (size_t) pn::numRows * pn::maxSteps * 3> keys;
};

// An event's start in beats at a tempo: gridBeat plus offsetMs at that tempo, wrapped into
// [0, loopBeats); a start that is not finite goes to 0.
double eventTimeAt (double gridBeat, double offsetMs, double tempo, double loopBeats) noexcept;

// Times every event for another tempo and sorts the list again as the renderer does, so the list
// equals one rendered at that tempo. Allocation-free.
void retimePlaybackEvents (PlaybackEvents& events, double tempo, double loopBeats, EventSortScratch& scratch) noexcept;

// Clears `out` (keeping its capacity) and fills it with the pattern's events,
// sorted by time then row. Rows flagged in skipRows are left out.
void renderPlaybackEvents (const Pattern& pattern, const FeelSettings& feel, const std::array<bool, pn::numRows>& skipRows,
                           PlaybackEvents& out);
// The same, sorting in the given room: allocation-free while `out` has room for every hit.
void renderPlaybackEvents (const Pattern& pattern, const FeelSettings& feel, const std::array<bool, pn::numRows>& skipRows,
                           PlaybackEvents& out, EventSortScratch& scratch);
