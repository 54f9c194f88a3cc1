// Opens the real editor on a real processor and writes what it shows as a PNG:
//   pindrel_screenshot <out.png> [--size WxH] [--scale s] [--form vst3|standalone]
//                      [--state file] [--preset file] [--playing]
//                      [--tracks n] [--bass n] [--select row] [--lane-mode velocity|nudge|pitch] [--key 0-11]
//                      [--sound-page env|filter] [--hover-handle 0-6] [--bus-open] [--param id=value]...
//                      [--song "A A B+Fill"] [--step-menu n] [--groove loading|loaded] [--area x,y,w,h]
//                      [--fixture-presets] [--open presets|feels|kit|save]
// The PNG is W*s x H*s pixels. --state takes a blob written by getStateInformation.
// --tracks adds n tracks after the state and preset, the first --bass of them as bass
// tracks; --select selects a row and --lane-mode sets the velocity lane's page.
// --song plays that chain in song mode, each slot it names with a groove of its own;
// --step-menu opens the menu of step n (from 1); --groove shows the reference-loop box
// analysing a generated two-bar loop, or with its groove; --area writes only that part of the
// window (editor pixels, the menu included when it lies inside).
// --fixture-presets puts a small presets tree of its own in a private folder (the user's presets
// setting is not touched) and loads its Drums / Dark / Deep preset; --open shows a menu or the
// save dialog open in the picture.
// --sound-page shows that page of the sound view, --hover-handle puts the mouse over one
// of its handles (0-3 on the envelope page, 4-6 on the filter page), --bus-open opens the
// BUS call-out and --param sets a parameter's plain value (repeatable).
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/PindrelProcessor.h"
#include "tests/AnalysisFixtures.h"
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

juce::Component* findChild (juce::Component& parent, const juce::String& id)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getComponentID() == id)
            return child;
        if (auto* found = findChild (*child, id))
            return found;
    }
    return nullptr;
}

// The mouse resting at the point, through the component's own handler.
void hover (juce::Component& c, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    c.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                                   now, at, now, 0, false));
}

int fail (const juce::String& message)
{
    std::cerr << message << std::endl;
    return 1;
}

// "A A B+Fill": one step per word, a letter A-H and an optional "+Fill"; false for any other word.
bool parseChain (const juce::String& text, std::vector<SongChainEntry>& chain)
{
    for (const auto& word : juce::StringArray::fromTokens (text, " ", ""))
    {
        if (word.isEmpty())
            continue;
        const auto c = word[0];
        const auto rest = word.substring (1);
        if (c < 'A' || c > 'H' || (rest.isNotEmpty() && rest != "+Fill"))
            return false;
        chain.push_back ({ (int) (c - 'A'), rest.isNotEmpty() });
    }
    return ! chain.empty() && chain.size() <= (size_t) pn::maxChainEntries;
}

// A swung two-bar hat and kick loop at 130 BPM, written into a fresh folder of its own.
juce::File writeDemoLoop()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("pindrel-shot", "");
    if (! folder.createDirectory())
        return {};
    analysis_fixtures::LoopSpec spec;
    spec.swing = 0.62;
    spec.kicks = true;
    const auto file = folder.getChildFile ("Garage Loop.wav");
    return analysis_fixtures::writeWav (file, analysis_fixtures::makeLoop (spec), spec.rate) ? file : juce::File();
}

template <typename T>
T* findById (juce::Component& parent, const juce::String& id)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getComponentID() == id)
            if (auto* t = dynamic_cast<T*> (child))
                return t;
        if (auto* found = findById<T> (*child, id))
            return found;
    }
    return nullptr;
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
                     "[--lane-mode velocity|nudge|pitch] [--key 0-11] [--song chain] [--step-menu n] "
                     "[--groove loading|loaded] [--area x,y,w,h] [--fixture-presets] "
                     "[--open presets|feels|kit|save] [--sound-page env|filter] "
                     "[--hover-handle 0-6] [--bus-open] [--param id=value]...");

    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    int width = 1280, height = 800;
    float scale = 1.0f;
    auto form = juce::AudioProcessor::wrapperType_VST3;
    juce::File stateFile, presetFile;
    bool playing = false;
    int tracks = 0, bassTracks = 0, selectRow = -1, laneMode = -1, key = -2, stepMenu = 0;
    std::vector<SongChainEntry> chain;
    juce::String groove;
    juce::Rectangle<int> area;
    bool fixturePresets = false;
    juce::String open;
    int soundPage = -1, hoverHandle = -1;
    bool busOpen = false;
    juce::StringPairArray parameterValues;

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
        else if (a == "--song")
        {
            if (! parseChain (next(), chain))
                return fail ("a song chain is 1-16 words of a letter A-H and an optional +Fill");
        }
        else if (a == "--step-menu")
            stepMenu = next().getIntValue();
        else if (a == "--groove")
        {
            groove = next();
            if (groove != "loading" && groove != "loaded")
                return fail ("unknown groove state " + groove);
        }
        else if (a == "--area")
        {
            const auto v = juce::StringArray::fromTokens (next(), ",", "");
            if (v.size() != 4)
                return fail ("--area takes x,y,w,h");
            area = { v[0].getIntValue(), v[1].getIntValue(), v[2].getIntValue(), v[3].getIntValue() };
        }
        else if (a == "--fixture-presets")
            fixturePresets = true;
        else if (a == "--open")
        {
            open = next();
            if (! juce::StringArray { "presets", "feels", "kit", "save" }.contains (open))
                return fail ("unknown --open " + open);
        }
        else if (a == "--sound-page")
        {
            const auto page = next();
            soundPage = juce::StringArray { "env", "filter" }.indexOf (page);
            if (soundPage < 0)
                return fail ("unknown sound page " + page);
        }
        else if (a == "--hover-handle")
            hoverHandle = next().getIntValue();
        else if (a == "--bus-open")
            busOpen = true;
        else if (a == "--param")
        {
            const auto v = next();
            if (! v.containsChar ('='))
                return fail ("--param takes id=value");
            parameterValues.set (v.upToFirstOccurrenceOf ("=", false, false), v.fromFirstOccurrenceOf ("=", false, false));
        }
        else
            return fail ("unknown option " + a);
    }
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || ! (scale > 0.0f && scale <= 4.0f))
        return fail ("size or scale out of range");
    if (tracks < 0 || tracks > 4 || bassTracks < 0 || bassTracks > tracks || selectRow < -1 || selectRow > 11 || key < -2
        || key > 11 || hoverHandle < -1 || hoverHandle > 6)
        return fail ("tracks, bass, select, key or handle out of range");
    if (stepMenu < 0 || stepMenu > (int) chain.size())
        return fail ("--step-menu names a step of the --song chain");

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
    for (const auto& id : parameterValues.getAllKeys())
    {
        auto* parameter = processor->parameters.getParameter (id);
        if (parameter == nullptr)
            return fail ("no parameter " + id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (parameterValues[id].getFloatValue()));
    }

    if (! chain.empty())
    {
        // Each slot the chain names gets a groove of its own, then the first one is edited.
        const int first = chain.front().slot;
        for (const auto& entry : chain)
            if (entry.slot != processor->modelSlot && ! processor->slots[(size_t) entry.slot].used)
            {
                processor->switchSlot (entry.slot);
                processor->generate();
            }
        processor->switchSlot (first);
        processor->songChain = chain;
        processor->setSongMode (true);
    }

    juce::File loop;
    if (groove.isNotEmpty())
    {
        loop = writeDemoLoop();
        if (loop == juce::File())
            return fail ("cannot write the demo loop");
        if (groove == "loaded")
        {
            const auto message = processor->loadGrooveFromLoop (loop);
            if (message.isNotEmpty())
            {
                loop.getParentDirectory().deleteRecursively();
                return fail (message);
            }
        }
    }
    const auto removeLoop = [&loop] {
        if (loop != juce::File())
            loop.getParentDirectory().deleteRecursively();
    };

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
        pump (50);
        if (soundPage >= 0)
            if (auto* page = dynamic_cast<juce::Button*> (findChild (*window, soundPage == 1 ? "filterButton" : "envButton")))
                page->triggerClick();
        if (busOpen)
            if (auto* bus = dynamic_cast<juce::Button*> (findChild (*window, "busButton")))
                bus->triggerClick();
        pump (50);
        if (hoverHandle >= 0)
            if (auto* view = dynamic_cast<SoundView*> (findChild (*window, "soundView")))
                hover (*view, view->handlePosition (hoverHandle));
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

    auto* window = dynamic_cast<PindrelEditor*> (editor.get());
    if (window != nullptr && groove == "loading")
        if (auto* box = findById<GrooveRefBox> (*window, "grooveBox"))
        {
            // The analysis waits on the worker's latch, so the display stays; half its meter lit.
            window->getLoopAnalysisWorker().hold();
            box->loadLoop (loop);
            pump (450);
        }
    if ((stepMenu > 0 || open.isNotEmpty()) && juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return fail ("a menu needs a display (run under xvfb-run)");
    // A menu is drawn as soon as it opens: off the desktop no window has the focus, and an open
    // menu closes when none has it.
    if (window != nullptr && stepMenu > 0)
        if (auto* bar = findById<PerfBar> (*window, "perfBar"))
            bar->showStepMenu (stepMenu - 1);
    if (window != nullptr && open.isNotEmpty())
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

    const auto shot = area.isEmpty() ? editor->getLocalBounds() : area.getIntersection (editor->getLocalBounds());
    const auto image = editor->createComponentSnapshot (shot, true, scale);
    juce::PopupMenu::dismissAllActiveMenus();
    if (window != nullptr)
        window->getLoopAnalysisWorker().release();
    processor->editorBeingDeleted (editor.get());
    editor.reset();
    pump (50);
    removeLoop();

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
