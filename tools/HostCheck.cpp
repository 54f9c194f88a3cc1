// Headless VST3 host check: loads the built Pindrel.vst3 through JUCE's own VST3
// hosting and checks what a real host sees.
//
//   pindrel_hostcheck --bundle <path/Pindrel.vst3> [--write <folder>]

#include "engine/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
int failures = 0;

void check (bool ok, const juce::String& what)
{
    std::cout << (ok ? "  ok    " : "  FAIL  ") << what << "\n";
    if (! ok)
        ++failures;
}

// A processor holding the instrument's own parameter layout, as the reference
// for what the host must see.
struct ReferenceProcessor : juce::AudioProcessor
{
    ReferenceProcessor() : tree (*this, nullptr, "Pindrel", createParameterLayout()) {}
    const juce::String getName() const override { return "Reference"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

bool isWrapperParameter (juce::AudioProcessorParameter* p)
{
    const auto name = p->getName (100);
    return name == "Bypass" || name.startsWith ("MIDI CC ");
}

std::unique_ptr<juce::AudioPluginInstance> loadInstance (juce::VST3PluginFormat& format,
                                                         const juce::PluginDescription& desc)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (desc, 48000.0, 512, error);
    if (instance == nullptr)
        std::cout << "  could not create an instance: " << error << "\n";
    return instance;
}

void checkDescription (const juce::PluginDescription& desc)
{
    std::cout << "Description\n";
    check (desc.name == "Pindrel", "name is Pindrel (" + desc.name + ")");
    check (desc.manufacturerName == "Nemorra Audio", "maker is Nemorra Audio (" + desc.manufacturerName + ")");
    check (desc.category == "Instrument|Drum", "category is Instrument|Drum (" + desc.category + ")");
    check (desc.isInstrument, "is an instrument");
    check (desc.version == "1.0.0", "version 1.0.0 (" + desc.version + ")");
}

void checkBusesAndMidi (juce::AudioPluginInstance& plugin)
{
    std::cout << "Buses and MIDI\n";
    check (plugin.acceptsMidi(), "accepts MIDI");
    check (plugin.producesMidi(), "produces MIDI");
    check (plugin.getBusCount (true) == 0, "no input buses");

    const char* names[] = { "Main", "Kick", "Snare", "Clap", "Rim", "Closed Hat", "Open Hat",
                            "Shaker", "Perc", "Track 9", "Track 10", "Track 11", "Track 12" };
    check (plugin.getBusCount (false) == 13, "13 output buses (" + juce::String (plugin.getBusCount (false)) + ")");
    for (int i = 0; i < juce::jmin (13, plugin.getBusCount (false)); ++i)
    {
        auto* bus = plugin.getBus (false, i);
        check (bus->getName() == names[i] && bus->getNumberOfChannels() == 2 && bus->isEnabled(),
               "output bus " + juce::String (i) + " is stereo \"" + names[i] + "\" (" + bus->getName() + ", "
                   + juce::String (bus->getNumberOfChannels()) + " channels)");
    }
}

void checkParameters (juce::AudioPluginInstance& plugin)
{
    std::cout << "Parameters\n";
    ReferenceProcessor reference;
    const auto& expected = reference.getParameters();

    juce::Array<juce::AudioProcessorParameter*> own;
    int wrapperCount = 0;
    for (auto* p : plugin.getParameters())
    {
        if (isWrapperParameter (p))
            ++wrapperCount;
        else
            own.add (p);
    }
    check (own.size() == pn::numParameters, "266 own parameters (" + juce::String (own.size()) + ")");
    check (wrapperCount > 0, "the wrapper's Bypass and MIDI CC parameters counted apart (" + juce::String (wrapperCount) + ")");

    int mismatches = 0;
    for (int i = 0; i < juce::jmin (own.size(), expected.size()); ++i)
    {
        auto* got = own[i];
        auto* want = expected[i];
        const auto wantText = want->getText (want->getDefaultValue(), 1024);
        const auto gotText = got->getText (got->getDefaultValue(), 1024);
        const bool same = got->getName (1024) == want->getName (1024)
                          && std::abs (got->getDefaultValue() - want->getDefaultValue()) < 1e-6f
                          && gotText == wantText && got->getLabel() == want->getLabel();
        if (! same && ++mismatches <= 10)
            std::cout << "    #" << i << " host sees \"" << got->getName (1024) << "\" default "
                      << got->getDefaultValue() << " \"" << gotText << "\" label \"" << got->getLabel()
                      << "\"; expected \"" << want->getName (1024) << "\" " << want->getDefaultValue() << " \""
                      << wantText << "\" \"" << want->getLabel() << "\"\n";
    }
    check (mismatches == 0, "names, defaults, labels and default texts in order (" + juce::String (mismatches) + " differ)");

    if (own.size() == pn::numParameters)
    {
        check (own[13]->getName (100) == "Kick Tune", "parameter 13 is Kick Tune");
        check (own[264]->getName (100) == "Track 12 Tone Width", "parameter 264 is Track 12 Tone Width");
        check (own[265]->getName (100) == "Preview Tempo", "the last is Preview Tempo");
        check (own[0]->getText (own[0]->getDefaultValue(), 100) == "2-Step", "style shows 2-Step");
        check (own[1]->getText (own[1]->getDefaultValue(), 100) == "2 bars", "length shows 2 bars");
        check (own[16]->getText (own[16]->getDefaultValue(), 100) == "Full", "kick hold shows Full");
    }
}

void checkSilence (juce::AudioPluginInstance& plugin)
{
    std::cout << "Audio without a play head\n";
    plugin.setPlayHead (nullptr);
    plugin.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    int events = 0;
    for (int block = 0; block < 200; ++block)
    {
        midi.clear();
        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
        events += midi.getNumEvents();
    }
    plugin.releaseResources();
    check (buffer.getNumChannels() == 26, "26 output channels (" + juce::String (buffer.getNumChannels()) + ")");
    check (peak == 0.0f, "silence (peak " + juce::String (peak) + ")");
    check (events == 0, "no MIDI (" + juce::String (events) + " events)");
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::String bundle;
    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]) == "--bundle" && i + 1 < argc)
            bundle = argv[++i];

    const juce::File bundleFile (juce::File::getCurrentWorkingDirectory().getChildFile (bundle));
    if (bundle.isEmpty() || ! bundleFile.exists())
    {
        std::cout << "usage: pindrel_hostcheck --bundle <Pindrel.vst3>\n";
        return 2;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundleFile.getFullPathName());
    if (types.size() != 1)
    {
        std::cout << "expected one plug-in type in " << bundleFile.getFullPathName() << ", found " << types.size() << "\n";
        return 1;
    }

    checkDescription (*types[0]);
    if (auto plugin = loadInstance (format, *types[0]))
    {
        checkBusesAndMidi (*plugin);
        checkParameters (*plugin);
        checkSilence (*plugin);
    }
    else
    {
        ++failures;
    }

    std::cout << (failures == 0 ? "All host checks passed\n" : juce::String (failures) + " host checks failed\n");
    return failures == 0 ? 0 : 1;
}
