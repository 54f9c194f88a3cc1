#include "engine/GrooveGenerator.h"

juce::String getStyleName (int style)
{
    static const char* const names[] = { "2-Step", "4x4 Garage", "Speed Garage", "Bassline", "Broken / Breakbeat" };
    return style >= 0 && style < 5 ? names[style] : "";
}

int getDefaultTempoForStyle (int style)
{
    static constexpr int tempos[] = { 132, 128, 132, 138, 134 };
    return style >= 0 && style < 5 ? tempos[style] : 130;
}

// Placeholder until the generator lands: leaves the pattern's hits alone.
void generatePattern (Pattern& pattern, const GeneratorSettings& settings, const RowSeeds&, const RowMask&)
{
    pattern.bars = snapBars (settings.bars);
}

void applyFill (Pattern&, const GeneratorSettings&, uint32_t, const RowMask&) {}
