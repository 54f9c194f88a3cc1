/*
 * Walks through a processor's model and names the first value outside its allowed range, so a test
 * can assert that the returned text is empty. It reads without changing anything and takes no
 * lock, so nothing else may be modifying the model during the call. The live pattern and rows come
 * first, then slots, song chain, groove, parameters and pending playback events.
 */
#pragma once

#include "engine/PindrelProcessor.h"

#include <cmath>

namespace model_checks
{
// Every value of the model within its legal range; an empty text when it is.
inline juce::String findIllegalValue (const PindrelProcessor& p)
{
    // Returns its text unchanged; it only marks the exits that report a failure.
    auto bad = [] (const juce::String& what) { return what; };
    if (p.pattern.bars != 1 && p.pattern.bars != 2 && p.pattern.bars != 4)
        return bad ("bars " + juce::String (p.pattern.bars));
    for (int r = 0; r < pn::numRows; ++r)
    {
        const auto ri = (size_t) r;
        if (p.pattern.division[ri] > 3)
            return bad ("division of row " + juce::String (r));
        // Rows 0 to 7 must be of kind 0 and in use; only the later rows may have kind 1 or be
        // unused.
        if (p.pattern.kind[ri] > 1 || (r < 8 && (p.pattern.kind[ri] != 0 || ! p.pattern.inUse[ri])))
            return bad ("kind or use of row " + juce::String (r));
        const float gain = p.sampler.rowGain[ri].load();
        // A NaN is neither below 0 nor above 1.5, so the range alone would let it through; the
        // finite test comes first for that reason.
        if (! std::isfinite (gain) || gain < 0.0f || gain > 1.5f)
            return bad ("gain of row " + juce::String (r));
        const float ghosts = p.rowGhostAmounts[ri].load();
        if (! std::isfinite (ghosts) || ghosts < 0.0f || ghosts > 100.0f)
            return bad ("ghosts of row " + juce::String (r));
        // Twelve roots, 0 to 11, with -1 allowed as well.
        if (p.manualRoot[ri] < -1 || p.manualRoot[ri] > 11)
            return bad ("manual root of row " + juce::String (r));
        if (p.sampler.getRowSample (r) == nullptr)
            return bad ("no sample on row " + juce::String (r));
        // The report names the row but not the step, so a single bad step, such as one with rolls
        // 0 or pitch 37, has to be searched for within it.
        for (const auto* pattern : { &p.pattern })
            for (const auto& s : pattern->steps[ri])
                if (s.velocity > 127 || s.rolls < 1 || s.rolls > 3 || ! std::isfinite (s.humanise) || std::abs (s.humanise) > 1.0f
                    || s.pitch < -36 || s.pitch > 36 || s.length < 1 || s.length > 128 || s.chance < 1 || s.chance > 100
                    || s.offset < -20 || s.offset > 20)
                    return bad ("a step of row " + juce::String (r));
    }
    for (int i = 0; i < pn::numSlots; ++i)
    {
        // Stored slots are checked for bars and division only; their steps are not examined.
        const auto& slot = p.slots[(size_t) i];
        if (slot.pattern.bars != 1 && slot.pattern.bars != 2 && slot.pattern.bars != 4)
            return bad ("bars of slot " + juce::String (i));
        for (int r = 0; r < pn::numRows; ++r)
            if (slot.pattern.division[(size_t) r] > 3)
                return bad ("division in slot " + juce::String (i));
    }
    // The range test must come first, since it guards the index into slots. The slot that
    // modelSlot points to must not be marked as used.
    if (p.modelSlot < 0 || p.modelSlot > 7 || p.slots[(size_t) p.modelSlot].used)
        return bad ("model slot");
    // A pending slot may be -1, the current slot may not.
    if (p.currentSlot.load() < 0 || p.currentSlot.load() > 7 || p.pendingSlot.load() < -1 || p.pendingSlot.load() > 7)
        return bad ("current or pending slot");
    if (p.songChain.size() > 16)
        return bad ("chain length");
    for (const auto& e : p.songChain)
        if (e.slot < 0 || e.slot > 7)
            return bad ("chain entry");
    // An empty chain is legal as long as song mode is off.
    if (p.songMode.load() && p.songChain.empty())
        return bad ("song mode without a chain");
    if (p.builtInKit < 0 || p.builtInKit > 4 || p.grooveKey < -1 || p.grooveKey > 11)
        return bad ("kit or key");
    const auto& g = p.grooveReference;
    // The groove's fields count only while it is marked valid; otherwise they may hold anything.
    if (g.valid)
    {
        // The range is written as a negated "inside" test, so a NaN swing fails it and is
        // reported.
        if (! (g.swing >= 0.5 && g.swing <= 0.75) || g.bars < 1 || ! std::isfinite (g.tempo) || g.tempo <= 0.0)
            return bad ("groove header");
        for (int i = 0; i < 16; ++i)
            if (! (g.velocityFactor[(size_t) i] >= 0.5f && g.velocityFactor[(size_t) i] <= 1.25f)
                || ! (std::abs (g.timing[(size_t) i]) <= 0.25))
                return bad ("groove cell " + juce::String (i));
    }
    // JUCE parameters are read here in their normalised form, 0 to 1, whatever their displayed
    // range.
    for (auto* param : p.getParameters())
        if (! std::isfinite (param->getValue()) || param->getValue() < 0.0f || param->getValue() > 1.0f)
            return bad ("parameter " + param->getName (100));
    // The end of a slot is exclusive: with 4 beats, time 3.99 is legal and 4.0 is not, and a slot
    // of 0 beats can hold no event.
    for (int s = 0; s < pn::numSlots; ++s)
        for (const auto& e : p.pendingEvents[(size_t) s])
            if (! (e.time >= 0.0 && e.time < p.pendingSlotBeats[(size_t) s]) || e.row < 0 || e.row > 11
                || ! (e.velocity >= 0.0f && e.velocity <= 1.0f))
                return bad ("a playback event of slot " + juce::String (s));
    return {};
}
} // namespace model_checks
