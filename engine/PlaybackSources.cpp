/*
 * Turns parameter values into generator and feel settings and renders a slot's hits with them from
 * the published sources. RenderControlValues::read takes a snapshot of the parameters, which the
 * other functions receive as their controls. livePatternFor makes the live pattern; the slot
 * renderers take it as an argument, so it has to be made first, with the same controls. They pick
 * the slot's pattern, put the feel together and pass both to renderPlaybackEvents.
 */
#include "engine/PlaybackSources.h"

#include <cmath>
#include <cstring>

namespace
{
// Unlike ==, this finds a NaN equal to itself when the bits match, and tells 0.0 from -0.0.
bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

float valueOf (const std::atomic<float>* value) noexcept
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}
} // namespace

bool RenderControls::sameGenerator (const RenderControls& o) const noexcept
{
    return style == o.style && bars == o.bars && sameBits (density, o.density) && sameBits (ghosts, o.ghosts)
           && sameBits (skip, o.skip) && sameBits (variation, o.variation);
}

bool RenderControls::sameFeel (const RenderControls& o) const noexcept
{
    if (! (sameBits (swing, o.swing) && sameBits (humanize, o.humanize) && sameBits (accent, o.accent)))
        return false;
    for (size_t r = 0; r < rowSwing.size(); ++r)
        if (! sameBits (rowSwing[r], o.rowSwing[r]) || ! sameBits (rowNudge[r], o.rowNudge[r]))
            return false;
    return true;
}

void RenderControls::takeGenerator (const RenderControls& o) noexcept
{
    style = o.style;
    bars = o.bars;
    density = o.density;
    ghosts = o.ghosts;
    skip = o.skip;
    variation = o.variation;
}

int styleFromValue (float value) noexcept
{
    // Limited as a float first, because converting a float outside int's range is undefined. 1e20
    // becomes 5, then 4; 2.9 truncates to 2; infinity gives 0, as NaN does.
    return std::isfinite (value) ? juce::jlimit (0, 4, (int) juce::jlimit (-1.0f, 5.0f, value)) : 0;
}

int barsFromValue (float value) noexcept
{
    // The value truncates to a choice index, not a count: 1.7 gives index 1 and so 2 bars.
    const int index = std::isfinite (value) ? (int) juce::jlimit (-1.0f, 3.0f, value) : 0;
    return index == 0 ? 1 : (index == 1 ? 2 : 4);
}

// Loads each value on its own with relaxed order, so a change made meanwhile may show in some
// fields and not in others. An unset pointer reads as 0, which gives style 0 and one bar.
RenderControls RenderControlValues::read() const noexcept
{
    using pn::GeneratorControl;
    const auto control = [this] (GeneratorControl c) { return valueOf (generator[(size_t) pn::index (c)]); };
    RenderControls c;
    c.style = styleFromValue (control (GeneratorControl::style));
    c.bars = barsFromValue (control (GeneratorControl::bars));
    c.density = control (GeneratorControl::density);
    c.ghosts = control (GeneratorControl::ghosts);
    c.skip = control (GeneratorControl::skip);
    c.variation = control (GeneratorControl::variation);
    c.swing = control (GeneratorControl::swing);
    c.humanize = control (GeneratorControl::humanize);
    c.accent = control (GeneratorControl::accent);
    for (size_t r = 0; r < c.rowSwing.size(); ++r)
    {
        c.rowSwing[r] = valueOf (rowSwing[r]);
        c.rowNudge[r] = valueOf (rowNudge[r]);
    }
    return c;
}

//==============================================================================
void PlaybackSources::assignFrom (const PlaybackSources& other) noexcept
{
    controls = other.controls;
    model = other.model;
    usesModel = other.usesModel;
    // Reads the usesModel just copied, so that assignment has to come first. A skipped slot keeps
    // its old pattern, which slotPattern does not return while usesModel is set.
    for (size_t s = 0; s < stored.size(); ++s)
        if (! usesModel[s])
            stored[s] = other.stored[s];
    needsFill = other.needsFill;
    fillSeeds = other.fillSeeds;
    rowSeeds = other.rowSeeds;
    keep = other.keep;
    fillSeed = other.fillSeed;
    varySeed = other.varySeed;
    ghostAmounts = other.ghostAmounts;
    silent = other.silent;
    feel = other.feel;
}

// The reference points into these sources or at livePattern, so it is valid only as long as they
// are. A slot number out of range gets the live pattern.
const Pattern& PlaybackSources::slotPattern (int slot, const Pattern& livePattern) const noexcept
{
    if (slot >= 0 && slot < pn::numSlots && ! usesModel[(size_t) slot])
        return stored[(size_t) slot];
    return livePattern;
}

GeneratorSettings generatorSettingsFor (const RenderControls& c, const std::array<float, pn::numRows>& ghostAmounts,
                                        uint32_t varySeed, uint32_t fillSeed) noexcept
{
    GeneratorSettings s;
    s.style = c.style;
    s.bars = c.bars;
    s.density = c.density / 100.0f;
    s.ghosts = c.ghosts / 100.0f;
    s.skip = c.skip / 100.0f;
    s.variation = c.variation / 100.0f;
    for (int r = 0; r < pn::numRows; ++r)
        s.rowGhosts[(size_t) r] = pn::rowHasOwnGhostAmount (r) ? ghostAmounts[(size_t) r] / 100.0f : 0.0f;
    s.varySeed = varySeed;
    s.fillSeed = fillSeed;
    return s;
}

GeneratorSettings generatorSettingsFor (const PlaybackSources& sources, const RenderControls& controls) noexcept
{
    auto amounts = sources.ghostAmounts;
    // Published at 30 and now at 50, the rows that follow the control get 50 and the others keep
    // their own amounts.
    if (! sameBits (controls.ghosts, sources.controls.ghosts))
        for (int r = 0; r < pn::numRows; ++r)
            if (pn::rowFollowsGhostsControl (r))
                amounts[(size_t) r] = controls.ghosts;
    return generatorSettingsFor (controls, amounts, sources.varySeed, sources.fillSeed);
}

void applyFeelControls (const RenderControls& c, FeelSettings& f) noexcept
{
    f.swing = c.swing / 100.0;
    // Humanize goes out twice: 50 percent becomes 9 ms here and the fraction 0.5 below.
    f.humanizeMs = c.humanize / 100.0 * 18.0;
    f.humanize = c.humanize / 100.0f;
    f.accent = c.accent / 100.0f;
    for (size_t r = 0; r < c.rowSwing.size(); ++r)
    {
        f.rowNudgeMs[r] = c.rowNudge[r];
        f.rowSwing[r] = c.rowSwing[r] / 100.0;
    }
}

void livePatternFor (const PlaybackSources& sources, const RenderControls& controls, Pattern& out) noexcept
{
    // regeneratePattern works in place, so the copy comes first: rows in keep then hold the
    // published content.
    out = sources.model;
    if (! controls.sameGenerator (sources.controls))
        regeneratePattern (out, generatorSettingsFor (sources, controls), sources.rowSeeds, sources.keep);
}

namespace
{
FeelSettings feelFor (const PlaybackSources& sources, const RenderControls& controls, double tempo) noexcept
{
    FeelSettings feel = sources.feel;
    applyFeelControls (controls, feel);
    feel.tempo = tempo;
    return feel;
}
} // namespace

void renderSlotEvents (const PlaybackSources& sources, const Pattern& livePattern, int slot, const RenderControls& controls,
                       double tempo, PlaybackEvents& out, EventSortScratch& sortScratch)
{
    renderPlaybackEvents (sources.slotPattern (slot, livePattern), feelFor (sources, controls, tempo), sources.silent, out,
                          sortScratch);
}

void renderSlotFillEvents (const PlaybackSources& sources, const Pattern& livePattern, int slot, const RenderControls& controls,
                           double tempo, PlaybackEvents& out, Pattern& scratch, EventSortScratch& sortScratch)
{
    // Cleared before the test, so that a slot without a fill leaves no events from an earlier
    // render.
    out.clear();
    if (slot < 0 || slot >= pn::numSlots || ! sources.needsFill[(size_t) slot])
        return;
    // applyFill changes its pattern, so it gets a copy; scratch must not be livePattern itself, or
    // the fill would end up there.
    scratch = sources.slotPattern (slot, livePattern);
    applyFill (scratch, generatorSettingsFor (sources, controls), sources.fillSeeds[(size_t) slot], RowMask {});
    renderPlaybackEvents (scratch, feelFor (sources, controls, tempo), sources.silent, out, sortScratch);
}
