#pragma once

// A real editor on a real processor of a chosen form, a repaint spy and an audio thread, for the
// tests of the editor's refresh and lifetime.

#include "engine/PindrelProcessor.h"
#include "ui/editor/PindrelEditor.h"

#include "tests/TestHelpers.h"
#include "tests/X11Display.h"

#include <memory>
#include <stdexcept>

namespace editor_harness
{
using Wrapper = juce::AudioProcessor::WrapperType;

inline std::unique_ptr<PindrelProcessor> makeProcessor (Wrapper form)
{
    testing_helpers::ignoreXErrors();
    juce::AudioProcessor::setTypeOfNextNewPlugin (form);
    auto processor = std::make_unique<PindrelProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

inline juce::Component* findChild (juce::Component& parent, const juce::String& id)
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

template <typename T>
T& child (juce::Component& parent, const juce::String& id)
{
    auto* c = dynamic_cast<T*> (findChild (parent, id));
    if (c == nullptr)
        throw std::runtime_error (("no " + id).toStdString());
    return *c;
}

// Counts the repaints that reach the component it is installed on (children's repaints travel
// up to it while they are visible). It draws nothing, so install it only where nothing is looked at.
struct RepaintSpy : juce::CachedComponentImage
{
    int count = 0;
    juce::RectangleList<int> areas;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        ++count;
        areas.add (area);
        return false;
    }
    void releaseResources() override {}
    void reset()
    {
        count = 0;
        areas.clear();
    }
};

// A processor of the given form and its editor, made the way a host makes them. Time is the
// test's: both timers are held (tick them with processor->timerCallback() and tick()) and the
// instance's clock reads `clockMs`, which only advance() moves.
struct EditorRig
{
    explicit EditorRig (Wrapper form)
        : processor (makeProcessor (form))
    {
        processor->holdTimer();
        processor->millisecondClock.source = [this] { return clockMs; };
        editor.reset (dynamic_cast<PindrelEditor*> (processor->createEditorIfNeeded()));
        if (editor == nullptr)
            throw std::runtime_error ("no editor");
        editor->holdTimer();
    }

    ~EditorRig()
    {
        closeEditor();
        processor.reset();
    }

    // Closes the window as a host does: the processor is told before the editor goes.
    void closeEditor()
    {
        if (editor != nullptr)
        {
            editor->setCachedComponentImage (nullptr);
            processor->editorBeingDeleted (editor.get());
        }
        editor.reset();
    }

    template <typename T>
    T& get (const juce::String& id) const
    {
        return child<T> (*editor, id);
    }

    // Installs the spy on the (otherwise invisible) editor; repaints from now on are counted.
    RepaintSpy& spyOnRepaints()
    {
        editor->setVisible (true);
        auto* spy = new RepaintSpy();
        editor->setCachedComponentImage (spy); // owned by the editor
        spy->reset();
        return *spy;
    }

    void tick() { editor->refreshTickNow(); }
    void advance (juce::uint32 milliseconds) { clockMs += milliseconds; }

    juce::uint32 clockMs = 1000000;
    std::unique_ptr<PindrelProcessor> processor;
    std::unique_ptr<PindrelEditor> editor;
};

// Feeds the processor blocks on its own thread while it runs, like an audio device.
class AudioThread : public juce::Thread
{
public:
    explicit AudioThread (PindrelProcessor& p, int blockSize = 512)
        : juce::Thread ("test audio"),
          processor (p),
          buffer (p.getTotalNumOutputChannels(), blockSize)
    {
        processor.prepareToPlay (48000.0, blockSize);
    }
    ~AudioThread() override { stopThread (2000); }

    void run() override
    {
        while (! threadShouldExit())
        {
            midi.clear();
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
            juce::Thread::sleep (2);
        }
    }

    std::atomic<int> blocks { 0 };

private:
    PindrelProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// Renders blocks on the calling thread.
inline void renderBlocks (PindrelProcessor& processor, int count, int blockSize = 512)
{
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < count; ++b)
    {
        midi.clear();
        processor.processBlock (buffer, midi);
    }
}
} // namespace editor_harness
