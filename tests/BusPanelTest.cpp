#include "engine/PindrelProcessor.h"
#include "ui/look/FontBank.h"
#include "ui/look/PindrelLookAndFeel.h"
#include "ui/widgets/BusPanel.h"

#include "tests/AssertionGuard.h"
#include "tests/EditorRig.h"

#include <gtest/gtest.h>

#include <map>

#include <malloc.h>

namespace
{
const char* const busIds[] = { "bus_lowcut", "bus_glue", "bus_drive" };

// A parameter tree whose bus stages default to "on" and which lacks "bus_glue": the knobs must
// still return to 0, and a missing parameter leaves its knob unbound.
struct OddTree : juce::AudioProcessor
{
    OddTree()
        : tree (*this, nullptr, "ODD",
                { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "bus_lowcut", 1 }, "Low Cut",
                                                               juce::NormalisableRange<float> (0.0f, 250.0f), 60.0f),
                  std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "bus_drive", 1 }, "Drive",
                                                               juce::NormalisableRange<float> (0.0f, 100.0f), 40.0f) })
    {
    }

    const juce::String getName() const override { return "odd"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

using testing_helpers::GestureCounter;
using testing_helpers::mouseEvent;
} // namespace

TEST (BusPanel, KnobsBoundToTheBusParametersReturnToOff)
{
    PindrelProcessor processor;
    BusPanel panel (processor.parameters);
    EXPECT_EQ (panel.getWidth(), 264);
    EXPECT_EQ (panel.getHeight(), 150);

    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (busIds[i]);
        auto& knob = panel.knobs[i];
        auto& p = *processor.parameters.getParameter (busIds[i]);
        ASSERT_NE (knob.attachment, nullptr);
        const int x = 10 + 81 * (int) i; // three columns of (264 - 20) / 3
        EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (x, 42, 81, 82));
        EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (x, 28, 81, 14));
        EXPECT_EQ (knob.slider.getParentComponent(), &panel);
        EXPECT_EQ (knob.label.getParentComponent(), &panel);

        // The parameter moves the knob, and the knob's range is the parameter's.
        p.setValueNotifyingHost (0.75f);
        EXPECT_NEAR (knob.slider.getValue(), p.convertFrom0to1 (0.75f), 1.0e-3);
        EXPECT_NEAR (knob.slider.getMaximum(), p.getNormalisableRange().end, 1.0e-6);

        EXPECT_TRUE (knob.slider.isDoubleClickReturnEnabled());
        EXPECT_EQ (knob.slider.getDoubleClickReturnValue(), 0.0);
        p.setValueNotifyingHost (p.getDefaultValue());
    }
}

TEST (BusPanel, ReturnsToOffEvenWhereTheDefaultIsOnAndLeavesAMissingParameterUnbound)
{
    OddTree odd;
    BusPanel panel (odd.tree);
    EXPECT_NE (panel.knobs[0].attachment, nullptr);
    EXPECT_EQ (panel.knobs[1].attachment, nullptr);
    EXPECT_NE (panel.knobs[2].attachment, nullptr);
    for (auto& knob : panel.knobs)
        EXPECT_EQ (knob.slider.getDoubleClickReturnValue(), 0.0);

    // A double-click switches the stage off.
    auto& drive = panel.knobs[2].slider;
    const auto centre = drive.getLocalBounds().getCentre().toFloat();
    drive.mouseDoubleClick (mouseEvent (drive, centre, centre, 2));
    EXPECT_EQ (odd.tree.getParameter ("bus_drive")->convertFrom0to1 (odd.tree.getParameter ("bus_drive")->getValue()), 0.0f);
}

TEST (BusPanel, ADragOrADoubleClickIsOneGesture)
{
    PindrelProcessor processor;
    GestureCounter counter;
    processor.addListener (&counter);
    BusPanel panel (processor.parameters);

    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (busIds[i]);
        auto& p = *processor.parameters.getParameter (busIds[i]);
        const int index = p.getParameterIndex();
        auto& slider = panel.knobs[i].slider;
        const auto centre = slider.getLocalBounds().getCentre().toFloat();

        counter.begins.clear();
        counter.ends.clear();
        const float before = p.getValue();
        slider.mouseDown (mouseEvent (slider, centre, centre, 1));
        for (int dy = 10; dy <= 60; dy += 10)
            slider.mouseDrag (mouseEvent (slider, centre.translated (0.0f, (float) -dy), centre, 1));
        slider.mouseUp (mouseEvent (slider, centre.translated (0.0f, -60.0f), centre, 1, {}));
        EXPECT_GT (p.getValue(), before);
        EXPECT_EQ (counter.begins, (std::map<int, int> { { index, 1 } }));
        EXPECT_EQ (counter.ends, (std::map<int, int> { { index, 1 } }));

        counter.begins.clear();
        counter.ends.clear();
        slider.mouseDoubleClick (mouseEvent (slider, centre, centre, 2));
        EXPECT_EQ (p.convertFrom0to1 (p.getValue()), 0.0f);
        EXPECT_EQ (counter.begins, (std::map<int, int> { { index, 1 } }));
        EXPECT_EQ (counter.ends, (std::map<int, int> { { index, 1 } }));
    }

    processor.removeListener (&counter);
}

// The call-out can close (Escape) while a knob is held:
// the gesture begun still ends.
TEST (BusPanel, DestroyedDuringADragEndsTheGesture)
{
    PindrelProcessor processor;
    GestureCounter counter;
    processor.addListener (&counter);
    {
        BusPanel panel (processor.parameters);
        auto& slider = panel.knobs[1].slider;
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseDown (mouseEvent (slider, centre, centre, 1));
        slider.mouseDrag (mouseEvent (slider, centre.translated (0.0f, -30.0f), centre, 1));
        ASSERT_EQ (counter.begins.size(), 1u);
    }
    EXPECT_EQ (counter.begins, counter.ends);
    processor.removeListener (&counter);
}

TEST (BusPanel, OpenedAndClosedInACallOutFiftyTimesLeavesNothingBehind)
{
    PindrelProcessor processor;
    const auto fonts = acquireFontBank(); // as the editor holds it
    PindrelLookAndFeel look;
    juce::Component window;
    window.setLookAndFeel (&look);
    window.setSize (800, 600);
    const int desktopComponents = juce::Desktop::getInstance().getNumComponents();
    // The window stays off the desktop, so that no traffic with the display shows in the heap
    // figures below; the call-out then asks for the keyboard focus where none can be had.
    const testing_helpers::AllowAssertion focusOffScreen ("juce_Component.cpp", 2990);

    // Opens a panel in a call-out on the window, closes it and reports whether it is all gone.
    auto openAndClose = [&] (bool checkLook = false) -> bool {
        auto owned = std::make_unique<BusPanel> (processor.parameters);
        juce::Component::SafePointer<BusPanel> panel (owned.get());
        juce::Component::SafePointer<juce::CallOutBox> box (
            &juce::CallOutBox::launchAsynchronously (std::move (owned), { 300, 20, 40, 20 }, &window));
        testing_helpers::drainMessages(); // the launch enters the modal state on a message

        if (checkLook && panel != nullptr)
        {
            // The knobs take the look of whatever holds the box, their text boxes included.
            auto& knob = panel->knobs[0].slider;
            EXPECT_EQ (&knob.getLookAndFeel(), &look);
            EXPECT_EQ (knob.getNumChildComponents(), 1);
            EXPECT_TRUE (knob.getNumChildComponents() == 1 && knob.getChildComponent (0)->getProperties()[LookProperty::led]);
        }
        if (box != nullptr)
            box->dismiss();
        testing_helpers::pumpUntil ([&] { return box == nullptr && panel == nullptr; });
        return box == nullptr && panel == nullptr && window.getNumChildComponents() == 0;
    };

    ASSERT_TRUE (openAndClose (true));
    for (int i = 0; i < 20; ++i) // the framework's first-use caches fill here
        ASSERT_TRUE (openAndClose()) << i;

    // What one open panel holds on the heap.
    auto heapInUse = [] { return (long) mallinfo2().uordblks; };
    long footprint = heapInUse();
    {
        BusPanel one (processor.parameters);
        footprint = heapInUse() - footprint;
    }

    const long before = heapInUse();
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE (openAndClose()) << i;
    // A panel kept by every other cycle would add 25 panels' worth; the framework's own
    // caches still grow a little here, by well under that. (A sanitizer's heap is not
    // glibc's and shows no footprint.)
    if (footprint > 0)
    {
        EXPECT_LT (heapInUse() - before, 25 * footprint);
    }
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopComponents);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // With every attachment gone, the parameters still move and notify.
    for (auto* id : busIds)
        processor.parameters.getParameter (id)->setValueNotifyingHost (0.5f);
    testing_helpers::drainMessages();
    window.setLookAndFeel (nullptr);
}
