// The audio thread's playback lists: it takes over what the message thread published, and when a
// generator or feel parameter has moved since, it makes the lists again itself, in the block the
// host delivered the change in. A host bouncing faster than real time hears the change where it
// set it, whenever the message thread runs.

#include "engine/PindrelProcessor.h"

void PindrelProcessor::takePublishedPlayback() noexcept
{
    if (! playbackDirty.load() || ! publishLock.tryEnter())
        return;

    // Lists that parameters moved since made stale are made again where they play, not copied.
    const auto now = renderControlValues.read();
    const auto& published = pendingSources->controls;
    const bool feelHolds = now.sameFeel (published);
    const bool generatorHolds = now.sameGenerator (published);
    for (int s = 0; s < pn::numSlots; ++s)
    {
        const auto si = (size_t) s;
        const bool holds = feelHolds && (generatorHolds || ! pendingSources->usesModel[si]);
        if (holds)
        {
            audioEvents[si] = pendingEvents[si];
            audioFillEvents[si] = pendingFillEvents[si];
        }
        audioEventsStale[si] = audioFillsStale[si] = ! holds;
    }
    audioSources->assignFrom (*pendingSources);
    audioSlotBeats = pendingSlotBeats;
    audioChain = pendingChain;
    audioChainCount = pendingChainCount;
    audioEventsBpm = playbackBpm;
    playbackDirty.store (false);
    publishLock.exit();

    *audioLivePattern = audioSources->model;
    audioControls = audioSources->controls;
    audioHasSources = true;
}

void PindrelProcessor::followRenderControls() noexcept
{
    if (! audioHasSources)
        return;
    const auto now = renderControlValues.read();
    const bool generatorMoved = ! now.sameGenerator (audioControls);
    const bool feelMoved = ! now.sameFeel (audioControls);
    if (! generatorMoved && ! feelMoved)
        return;

    if (generatorMoved)
    {
        livePatternFor (*audioSources, now, *audioLivePattern);
        const double length = snapBars (audioLivePattern->bars) * 4.0;
        for (int s = 0; s < pn::numSlots; ++s)
            if (audioSources->usesModel[(size_t) s])
            {
                audioEventsStale[(size_t) s] = audioFillsStale[(size_t) s] = true;
                audioSlotBeats[(size_t) s] = length;
            }
    }
    if (feelMoved)
    {
        audioEventsStale.fill (true);
        audioFillsStale.fill (true);
    }
    audioControls = now;
}

const PlaybackEvents& PindrelProcessor::slotEvents (int slot) noexcept
{
    const auto si = (size_t) slot;
    if (audioEventsStale[si])
    {
        renderSlotEvents (*audioSources, *audioLivePattern, slot, audioControls, audioEventsBpm, audioEvents[si],
                          *audioSortScratch);
        audioEventsStale[si] = false;
    }
    return audioEvents[si];
}

const PlaybackEvents& PindrelProcessor::slotFillEvents (int slot) noexcept
{
    const auto si = (size_t) slot;
    if (audioFillsStale[si])
    {
        renderSlotFillEvents (*audioSources, *audioLivePattern, slot, audioControls, audioEventsBpm, audioFillEvents[si],
                              *audioFillPattern, *audioSortScratch);
        audioFillsStale[si] = false;
    }
    return audioFillEvents[si];
}
