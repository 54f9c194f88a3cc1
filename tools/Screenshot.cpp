// Opens the real editor on a real processor and writes what it shows as a PNG:
//   pindrel_screenshot <out.png> [--size WxH] [--scale s] [--form vst3|standalone]
//                      [--state file] [--preset file] [--playing]
//                      [--tracks n] [--bass n] [--select row] [--lane-mode velocity|nudge|pitch] [--key 0-11]
//                      [--fixture-presets] [--open presets|feels|kit|save]
// The PNG is W*s x H*s pixels. --state takes a blob written by getStateInformation.
// --tracks adds n tracks after the state and preset, the first --bass of them as bass
// tracks; --select selects a row and --lane-mode sets the velocity lane's page.
// --fixture-presets puts a small presets tree of its own in a private folder (the user's presets
// setting is not touched) and loads its Drums / Dark / Deep preset; --open shows a menu or the
// save dialog open in the picture.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/PindrelProcessor.h"
#include "sounds/Presets.h"
#include "ui/editor/PindrelEditor.h"

#include "tests/X11Display.h"

#include <iostream>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
void pump (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

int fail (const juce::String& message)
{
    std::cerr << message << std::endl;
    return 1;
}

// A presets tree in a private folder, deleted with the object; the setting files point there
// while it lives.
struct FixturePresets
{
    explicit FixturePresets (PindrelProcessor& processor)
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("pindrel-shot", "", false);
        setPresetsFolderSettingFiles ({ root.getChildFile ("setting/presets-folder.txt"), {} });
        const auto presets = root.getChildFile ("Presets");
        ok = setPresetsFolder (presets).isEmpty();
        const char* files[][2] = { { "Hearted", "Hearted 2-Step 01" }, { "Hearted", "Hearted 2-Step 02" },
                                   { "Drums", "Top Loop" },            { "Drums/Dark", "Deep" },
                                   { "Drums/Dark", "Dusty" },          { "", "Sunday Roller" },
                                   { "", "Warehouse 130" } };
        for (const auto& [folder, name] : files)
            ok = ok && processor.savePreset (name, juce::String (folder).isEmpty() ? presets : presets.getChildFile (folder)).isEmpty();
        ok = ok && presets.getChildFile ("Fills").createDirectory().wasOk();
        ok = ok && processor.loadPreset (presets.getChildFile ("Drums/Dark/Deep.pindrel")).isEmpty();
    }

    ~FixturePresets()
    {
        setPresetsFolderSettingFiles (PresetsFolderSettingFiles::standard());
        root.deleteRecursively();
    }

    juce::File root;
    bool ok = false;
};

int run (const juce::StringArray& args)
{
    if (args.isEmpty() || args[0].startsWith ("--"))
        return fail ("usage: pindrel_screenshot <out.png> [--size WxH] [--scale s] [--form vst3|standalone] "
                     "[--state file] [--preset file] [--playing] [--tracks n] [--bass n] [--select row] "
                     "[--lane-mode velocity|nudge|pitch] [--key 0-11] [--fixture-presets] "
                     "[--open presets|feels|kit|save]");

    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    int width = 1280, height = 800;
    float scale = 1.0f;
    auto form = juce::AudioProcessor::wrapperType_VST3;
    juce::File stateFile, presetFile;
    bool playing = false;
    int tracks = 0, bassTracks = 0, selectRow = -1, laneMode = -1, key = -2;
    bool fixturePresets = false;
    juce::String open;

    for (int i = 1; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const auto next = [&] { return i + 1 < args.size() ? args[++i] : juce::String(); };
        if (a == "--size")
        {
            const auto v = next();
            width = v.upToFirstOccurrenceOf ("x", false, false).getIntValue();
            height = v.fromFirstOccurrenceOf ("x", false, false).getIntValue();
        }
        else if (a == "--scale")
            scale = next().getFloatValue();
        else if (a == "--form")
            form = next() == "standalone" ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST3;
        else if (a == "--state")
            stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (a == "--preset")
            presetFile = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (a == "--playing")
            playing = true;
        else if (a == "--tracks")
            tracks = next().getIntValue();
        else if (a == "--bass")
            bassTracks = next().getIntValue();
        else if (a == "--select")
            selectRow = next().getIntValue();
        else if (a == "--lane-mode")
        {
            const auto mode = next();
            laneMode = juce::StringArray { "velocity", "nudge", "pitch" }.indexOf (mode);
            if (laneMode < 0)
                return fail ("unknown lane mode " + mode);
        }
        else if (a == "--key")
            key = next().getIntValue();
        else if (a == "--fixture-presets")
            fixturePresets = true;
        else if (a == "--open")
        {
            open = next();
            if (! juce::StringArray { "presets", "feels", "kit", "save" }.contains (open))
                return fail ("unknown --open " + open);
        }
        else
            return fail ("unknown option " + a);
    }
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || ! (scale > 0.0f && scale <= 4.0f))
        return fail ("size or scale out of range");
    if (tracks < 0 || tracks > 4 || bassTracks < 0 || bassTracks > tracks || selectRow < -1 || selectRow > 11 || key < -2
        || key > 11)
        return fail ("tracks, bass, select or key out of range");

    juce::AudioProcessor::setTypeOfNextNewPlugin (form);
    auto processor = std::make_unique<PindrelProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    if (stateFile != juce::File())
    {
        juce::MemoryBlock blob;
        if (! stateFile.loadFileAsData (blob))
            return fail ("cannot read " + stateFile.getFullPathName());
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
    }
    std::unique_ptr<FixturePresets> fixture;
    if (fixturePresets)
    {
        fixture = std::make_unique<FixturePresets> (*processor);
        if (! fixture->ok)
            return fail ("cannot write the fixture presets in " + fixture->root.getFullPathName());
    }
    if (presetFile != juce::File())
    {
        const auto message = processor->loadPreset (presetFile);
        if (message.isNotEmpty())
            return fail (message);
    }

    for (int t = 0; t < tracks; ++t)
        if (processor->addTrack (t < bassTracks ? 1 : 0) < 0)
            return fail ("no free track for --tracks");
    if (key > -2)
        processor->grooveKey = key;

    const int blockSize = 512;
    processor->prepareToPlay (48000.0, blockSize);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    if (editor == nullptr)
        return fail ("no editor");
    editor->setSize (width, height);
    if (auto* window = dynamic_cast<PindrelEditor*> (editor.get()))
    {
        if (selectRow >= 0)
            window->selectRow (selectRow);
        if (laneMode >= 0)
            for (auto* child : window->getChildren())
                if (auto* lane = dynamic_cast<VelocityLane*> (child))
                    lane->setMode (laneMode);
        window->refresh();
    }
    pump (100);

    if (playing)
    {
        processor->previewPlaying = true;
        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        // A little over one beat at the preview tempo, so the playhead and LEDs show.
        for (int b = 0; b < 48; ++b)
        {
            midi.clear();
            processor->processBlock (buffer, midi);
        }
    }
    pump (150);

    // A menu is drawn as soon as it opens: off the desktop no window has the focus, and an open
    // menu closes when none has it.
    if (auto* window = dynamic_cast<PindrelEditor*> (editor.get()); window != nullptr && open.isNotEmpty())
    {
        if (open == "presets")
            window->showPresetsMenu();
        else if (open == "feels")
            window->showFeelsMenu();
        else if (open == "kit")
            window->showKitMenu();
        else
            window->showSavePresetDialog();
    }

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    juce::PopupMenu::dismissAllActiveMenus();
    editor.reset();
    pump (50);

    out.deleteFile();
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        return fail ("cannot write " + out.getFullPathName());
    std::cout << out.getFullPathName() << " " << image.getWidth() << "x" << image.getHeight() << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    juce::ScopedJuceInitialiser_GUI gui;
    testing_helpers::ignoreXErrors(); // dialogs start on the desktop, which a bare X server refuses
    const int result = run (args);
    return result;
}
