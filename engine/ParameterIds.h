#pragma once

#include <cstddef>
#include <iterator>

// The parameter ids the host saves automation under, and the named rows. These strings are part of
// saved projects: never rename one. ParameterLayout builds the layout from these tables.
namespace pn
{
namespace ids
{
constexpr const char* style = "style";
constexpr const char* bars = "bars";
constexpr const char* swing = "swing";
constexpr const char* density = "density";
constexpr const char* ghosts = "ghosts";
constexpr const char* skip = "skip";
constexpr const char* variation = "variation";
constexpr const char* humanize = "humanize";
constexpr const char* accent = "accent";
constexpr const char* volume = "volume";
constexpr const char* busLowCut = "bus_lowcut";
constexpr const char* busGlue = "bus_glue";
constexpr const char* busDrive = "bus_drive";
constexpr const char* tempo = "tempo";
} // namespace ids

// The named rows. The first eight are the drum rows; 9-12 are the added tracks.
enum class Row : int
{
    kick,
    snare,
    clap,
    rim,
    closedHat,
    openHat,
    shaker,
    perc,
    track9,
    track10,
    track11,
    track12
};

constexpr int index (Row row) noexcept
{
    return static_cast<int> (row);
}

// Row keys in parameter ids ("kick_tune").
constexpr const char* rowKeyIds[] = { "kick", "snare", "clap", "rim", "chh", "ohh", "shaker", "perc", "t9", "t10", "t11", "t12" };
static_assert (std::size (rowKeyIds) == (size_t) index (Row::track12) + 1, "one key per row");

// Rows that keep a ghost amount of their own (saved per lane, fed to the generator).
constexpr bool rowHasOwnGhostAmount (int row) noexcept
{
    return row == index (Row::kick) || row == index (Row::snare) || row == index (Row::rim) || row == index (Row::shaker)
           || row == index (Row::perc);
}

// Rows whose ghost amount follows the main Ghosts control.
constexpr bool rowFollowsGhostsControl (int row) noexcept
{
    return row == index (Row::snare) || row == index (Row::rim);
}

// The per-row sound parameters, in the column order of the processor's cached row values. A row
// parameter's id is its row key, "_" and its suffix.
enum class RowParam : int
{
    tune,
    start,
    attack,
    hold,
    decay,
    lowCut,
    highCut,
    drive,
    pan,
    velocity,
    reverse,
    glide,
    nudge,
    swing,
    lowCutRes,
    highCutRes,
    lowCutSlope,
    highCutSlope,
    toneFreq,
    toneGain,
    toneQ
};

constexpr int index (RowParam param) noexcept
{
    return static_cast<int> (param);
}

constexpr const char* rowParamSuffixes[] = { "tune",  "start", "attack",  "hold",    "decay",    "lowcut",   "highcut",
                                             "drive", "pan",   "vel",     "reverse", "glide",    "nudge",    "swing",
                                             "lcres", "hcres", "lcslope", "hcslope", "tonefreq", "tonegain", "toneq" };
static_assert (std::size (rowParamSuffixes) == (size_t) index (RowParam::toneQ) + 1, "one suffix per row parameter");

constexpr const char* suffix (RowParam param) noexcept
{
    return rowParamSuffixes[index (param)];
}

// The generator and feel controls the processor's timer watches, in mirror order.
enum class GeneratorControl : int
{
    style,
    bars,
    density,
    ghosts,
    skip,
    variation,
    swing,
    humanize,
    accent
};

constexpr int index (GeneratorControl control) noexcept
{
    return static_cast<int> (control);
}
constexpr int numGeneratorControls = index (GeneratorControl::accent) + 1;
// Controls before this one change the groove itself; the rest only its feel.
constexpr int numPatternControls = index (GeneratorControl::swing);

constexpr const char* generatorControlIds[] = { ids::style,     ids::bars,  ids::density,  ids::ghosts, ids::skip,
                                                ids::variation, ids::swing, ids::humanize, ids::accent };
static_assert (std::size (generatorControlIds) == (size_t) numGeneratorControls, "one id per control");
} // namespace pn
