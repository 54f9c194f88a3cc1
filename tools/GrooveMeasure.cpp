// The fixed 2-step groove (two bars at 132 BPM of the eight drum rows, the steps of
// kitmeasure::grooveSteps, every hit at full velocity, straight, the bus off) rendered through
// the instrument's offline render in each built-in kit, and the same groove sequenced from a
// kit of Debian's hydrogen-drumkits package as a reference when the package is installed:
//     pindrel_groovemeasure [drum kits folder]
// prints each groove's integrated loudness (EBU R128), true peak, the energy of the kick band
// (40-120 Hz) over that of the hat band (6-16 kHz), and the K-weighted energy of the hats and
// shaker over the kick's. The reference is for comparison only; nothing else reads it.
#include "engine/PindrelProcessor.h"
#include "tools/KitMeasure.h"
#include "tools/KitSynth.h"

#include <cstdio>

namespace
{
constexpr double rate = 48000.0;

void setUpGroove (PindrelProcessor& p)
{
    p.setParameterPlain (pn::ids::swing, 50.0f);
    p.setParameterPlain (pn::ids::humanize, 0.0f);
    p.setParameterPlain (pn::ids::accent, 50.0f);
    p.setParameterPlain (pn::ids::volume, 0.0f);
    p.setParameterPlain (pn::ids::bars, 1.0f); // "2 bars"
    p.currentBpm.store (kitmeasure::grooveBpm);

    p.pattern = Pattern {};
    for (int row = 0; row < 8; ++row)
        for (int bar = 0; bar < kitmeasure::grooveBars; ++bar)
            for (int step : kitmeasure::grooveSteps (row))
                p.pattern.steps[(size_t) row][(size_t) (step + 16 * bar)].velocity = 127;
    p.rebuildPlayback();
}

kitmeasure::GrooveFigures renderAndMeasure (PindrelProcessor& p)
{
    // The mix, the kick, and the closed hat, open hat and shaker, which sum to one stem.
    std::vector<juce::AudioBuffer<float>> out;
    p.renderOfflineMany (out, { -1, 0, 4, 5, 6 }, rate);
    auto hats = kitmeasure::toChannels (out[2]);
    for (size_t k = 3; k < out.size(); ++k)
    {
        const auto stem = kitmeasure::toChannels (out[k]);
        for (size_t c = 0; c < hats.size(); ++c)
            for (size_t i = 0; i < hats[c].size(); ++i)
                hats[c][i] += stem[c][i];
    }
    return kitmeasure::measureGroove (kitmeasure::toChannels (out[0]), kitmeasure::toChannels (out[1]), hats, rate);
}

void print (const char* name, const kitmeasure::GrooveFigures& g)
{
    std::printf ("%-24s %6.1f LUFS %6.1f dBTP   kick band re hat band %+5.1f dB   hats and shaker re kick %+5.1f dB\n", name,
                 g.integratedLufs, g.truePeakDb, g.kickOverHatBandDb, g.hatsOverKickDb);
}

// One row of the reference: a sample of the package's ElectricEmpireKit at that kit's own
// instrument volume (from its drumkit.xml). The kit has no shaker, so that row plays no hits.
struct ReferenceHit
{
    int row;
    const char* file;
    float volume;
};

const ReferenceHit reference[] = {
    { 0, "ElectricEmpireKit/EE_Kick_Hard_1.flac", 1.0f },    { 1, "ElectricEmpireKit/EE_Snare_1.flac", 0.88f },
    { 2, "ElectricEmpireKit/EE_Clap.flac", 0.8f },           { 3, "ElectricEmpireKit/EE_Click.flac", 0.5f },
    { 4, "ElectricEmpireKit/EE_Hat_Cl_Bs.flac", 0.59f },     { 5, "ElectricEmpireKit/EE_Hat_Op_Dirty.flac", 0.5f },
    { 7, "ElectricEmpireKit/EE_Conga_1.flac", 0.31f },
};

// False (and a message) when a sample is missing or unreadable.
bool loadReference (PindrelProcessor& p, const juce::File& folder)
{
    for (auto& step : p.pattern.steps[6])
        step.velocity = 0;
    p.rebuildPlayback();
    for (const auto& hit : reference)
    {
        juce::AudioBuffer<float> audio;
        double sourceRate = 0;
        if (! kitmeasure::readAudio (folder.getChildFile (hit.file), audio, sourceRate))
        {
            std::printf ("reference skipped: cannot read %s\n", folder.getChildFile (hit.file).getFullPathName().toRawUTF8());
            return false;
        }
        auto sample = makeSampleData();
        sample->sourceRate = sourceRate;
        sample->audio.setSize (2, audio.getNumSamples());
        for (int c = 0; c < 2; ++c)
            sample->audio.copyFrom (c, 0, audio.getReadPointer (std::min (c, audio.getNumChannels() - 1)),
                                    audio.getNumSamples(), hit.volume);
        sample->name = hit.file;
        sample->prepareReversed();
        p.sampler.setRowSample (hit.row, sample);
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc > 2)
    {
        std::fprintf (stderr, "usage: pindrel_groovemeasure [drum kits folder]\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI gui;

    for (int kit = 0; kit < kitgen::numKits; ++kit)
    {
        PindrelProcessor p;
        p.setBuiltInKit (kit);
        setUpGroove (p);
        print (kitgen::kitName (kit), renderAndMeasure (p));
    }

    const juce::File folder = argc == 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]))
                                        : juce::File ("/usr/share/hydrogen/data/drumkits");
    if (! folder.isDirectory())
    {
        std::printf ("reference skipped: no drum kits at %s (Debian's hydrogen-drumkits)\n", folder.getFullPathName().toRawUTF8());
        return 0;
    }
    PindrelProcessor p;
    setUpGroove (p);
    if (loadReference (p, folder))
        print ("reference (no shaker)", renderAndMeasure (p));
    return 0;
}
