#include "tests/EditorHarness.h"
#include "tests/X11Display.h"

#include <gtest/gtest.h>

using namespace editor_harness;

namespace
{
int windowsOnTheDesktop()
{
    return juce::Desktop::getInstance().getNumComponents();
}

// The host's side of one open window: the editor in a document window on the desktop, like the
// standalone program's, when there is a window manager to frame it; else shown off the desktop.
struct OpenWindow
{
    OpenWindow (PindrelProcessor& p, bool framed)
        : processor (p)
    {
        editor.reset (dynamic_cast<PindrelEditor*> (processor.createEditorIfNeeded()));
        if (editor == nullptr)
            return;
        if (framed)
        {
            window =
                std::make_unique<juce::DocumentWindow> ("Pindrel", juce::Colours::black, juce::DocumentWindow::allButtons, false);
            window->setContentNonOwned (editor.get(), true);
            window->addToDesktop();
            window->setVisible (true);
        }
        else
        {
            editor->setVisible (true);
        }
    }

    ~OpenWindow()
    {
        if (window != nullptr)
            window->clearContentComponent();
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get()); // as the host's wrapper does
        editor.reset();
        window.reset();
    }

    PindrelProcessor& processor;
    std::unique_ptr<PindrelEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
};

// Opens and closes editors on one processor, half of them while it plays on an audio thread,
// and checks that nothing of them stays behind.
void openAndClose (Wrapper form)
{
    const bool framed = testing_helpers::windowManagerRunning();
    auto processor = makeProcessor (form);
    const int windowsBefore = windowsOnTheDesktop();
    const int topLevelBefore = juce::TopLevelWindow::getNumTopLevelWindows();
    auto audio = std::make_unique<AudioThread> (*processor);
    audio->startThread();

    for (int i = 0; i < 50; ++i)
    {
        SCOPED_TRACE (i);
        const bool playing = i % 2 == 1;
        processor->previewPlaying.store (playing);
        {
            OpenWindow open (*processor, framed);
            ASSERT_NE (open.editor, nullptr);
            auto& editor = *open.editor;
            EXPECT_EQ (PindrelEditor::getNumLiveEditors(), 1);
            EXPECT_EQ (processor->getNumModelListeners(), 1);

            // Use it a little: ticks, a message, a notice, a generated groove, a row and a track.
            editor.refreshTickNow();
            processor->timerCallback();
            testing_helpers::drainMessages();
            child<PerfBar> (editor, "perfBar").onStatus ("status " + juce::String (i));
            processor->notifyModelChanged (pn::allChanged);
            if (i % 5 == 0)
                child<RightClickButton> (editor, "generateButton").onClick();
            if (i % 7 == 0)
                editor.addTrack();
            if (i % 11 == 0)
                child<juce::ToggleButton> (editor, "busButton").onClick(); // left open on closing
            editor.selectRow (i % 8);
            testing_helpers::drainMessages();
        }
        testing_helpers::drainMessages(); // what the closed editor posted finds no editor
        EXPECT_EQ (PindrelEditor::getNumLiveEditors(), 0);
    }

    EXPECT_GT (audio->blocks.load(), 100);
    EXPECT_EQ (processor->getNumModelListeners(), 0);
    EXPECT_FALSE (static_cast<bool> (processor->onModelChanged));
    EXPECT_EQ (processor->getActiveEditor(), nullptr);
    EXPECT_EQ (windowsOnTheDesktop(), windowsBefore);
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), topLevelBefore);

    // With every editor gone, the parameters, GENERATE and the notices touch nothing of them.
    juce::Random random (16);
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
    processor->generate();
    processor->notifyModelChanged (pn::allChanged);
    testing_helpers::drainMessages();
    processor->timerCallback();

    audio.reset();
    processor.reset();
    testing_helpers::drainMessages();
}
} // namespace

TEST (EditorLifetime, FiftyEditorsOpenAndCloseOnAStandaloneProcessor)
{
    openAndClose (juce::AudioProcessor::wrapperType_Standalone);
}

TEST (EditorLifetime, FiftyEditorsOpenAndCloseOnAPluginProcessor)
{
    openAndClose (juce::AudioProcessor::wrapperType_VST3);
}
