// The reference-loop box of a real window: which drops it takes, what it reports, its loading
// display, and a window that stays answerable while a loop is analysed.

#include "ui/widgets/GrooveRefBox.h"

#include "tests/AnalysisFixtures.h"
#include "tests/EditorRig.h"
#include "tests/WidgetTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using namespace analysis_fixtures;
using testing_helpers::EditorRig;
using testing_helpers::pumpUntil;
using Wrapper = juce::AudioProcessor::WrapperType;

juce::File loopFolder()
{
    auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("groove-box-loops");
    dir.createDirectory();
    return dir;
}

// A loop of hats (and the off-16ths at this swing, unless offBeats is off) at 130 BPM.
juce::File writeLoop (const juce::String& name, int bars, double swing, bool offBeats = true)
{
    LoopSpec spec;
    spec.bars = bars;
    spec.swing = swing;
    spec.offBeats = offBeats;
    spec.bpm = bars == 1 ? 120.0 : 130.0;
    const auto file = loopFolder().getChildFile (name);
    EXPECT_TRUE (writeWav (file, makeLoop (spec), spec.rate));
    return file;
}

struct GrooveRefBoxTest : ::testing::Test
{
    EditorRig rig { Wrapper::wrapperType_VST3 };
    PindrelProcessor& p = *rig.processor;
    GrooveRefBox& box = rig.get<GrooveRefBox> ("grooveBox");

    void drop (const juce::File& file) { box.filesDropped ({ file.getFullPathName() }, 10, 10); }

    // The analysis answered, and the display's 900 ms gone.
    void finishLoading()
    {
        ASSERT_TRUE (pumpUntil ([this] { return box.isAnalysisDone(); }, 10000, "the analysis"));
        rig.advance (900);
        box.timerCallback();
        ASSERT_FALSE (box.isLoading());
    }

    void press (juce::Point<int> at, int mods)
    {
        box.mouseDown (widgettest::mouse (box, at.toFloat(), mods, 1, at.toFloat()));
    }
};

TEST_F (GrooveRefBoxTest, TakesOneLoopFileOfTheKnownTypes)
{
    const juce::String dir = loopFolder().getFullPathName() + "/";
    const std::pair<juce::StringArray, bool> cases[] = {
        { { dir + "a.wav" }, true },
        { { dir + "A.MP3" }, true },
        { { dir + "loop.Flac" }, true },
        { { dir + "a.wma" }, false },
        { { dir + "a.wav", dir + "b.wav" }, false },
        { { "a.wav" }, false }, // not a path
        { {}, false },
    };
    for (const auto& [files, taken] : cases)
        EXPECT_EQ (box.isInterestedInFileDrag (files), taken) << files.joinIntoString (", ");

    EXPECT_EQ (GrooveRefBox::chooserPatterns(), "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3;*.WAV;*.AIF;*.AIFF;*.FLAC;*.OGG;*.MP3");
}

TEST_F (GrooveRefBoxTest, ReportsWhatTheLoopGave)
{
    // A swung two-bar loop: bars, tempo and the swing it measured.
    drop (writeLoop ("Swung Loop.wav", 2, 0.62));
    EXPECT_TRUE (box.isLoading());
    EXPECT_EQ (box.getLoopName(), "Swung Loop");
    finishLoading();
    const auto swung = rig.status();
    EXPECT_TRUE (swung.startsWith ("Groove copied from Swung Loop.wav (2 bars at 130 BPM, swing ")) << swung;
    EXPECT_TRUE (swung.endsWith ("%).")) << swung;
    EXPECT_NEAR (swung.fromLastOccurrenceOf ("swing ", false, false).getDoubleValue(), 62.0, 1.0);
    EXPECT_TRUE (p.grooveReference.valid);
    EXPECT_EQ (p.grooveReferenceName, "Swung Loop");
    rig.tick();
    EXPECT_TRUE (box.hasGroove());

    // No off-16ths: the swing stays as it was.
    drop (writeLoop ("Eighths.wav", 1, 0.5, false));
    finishLoading();
    EXPECT_EQ (rig.status(), "Groove copied from Eighths.wav (1 bar at 120 BPM, no off-16ths so swing is unchanged).");

    // A file that is no audio: the processor's text, the groove left as it was.
    const auto junk = loopFolder().getChildFile ("junk.wav");
    junk.replaceWithText ("not audio");
    drop (junk);
    finishLoading();
    EXPECT_EQ (rig.status(), "Pindrel can't read junk.wav. Use a WAV, AIFF or FLAC loop.");
    EXPECT_EQ (p.grooveReferenceName, "Eighths");
}

TEST_F (GrooveRefBoxTest, LoadingShowsAtLeast900MsAndTakesNothingMeanwhile)
{
    p.loadGrooveFromLoop (writeLoop ("First.wav", 2, 0.6));
    rig.tick();
    ASSERT_TRUE (box.hasGroove());

    drop (writeLoop ("Second.wav", 2, 0.55));
    ASSERT_TRUE (pumpUntil ([this] { return box.isAnalysisDone(); }, 10000, "the analysis"));
    EXPECT_EQ (p.grooveReferenceName, "Second");

    // Drops and clicks wait for the display to end.
    drop (writeLoop ("Third.wav", 2, 0.55));
    press ({ 5, 5 }, widgettest::right);
    testing_helpers::drainMessages();
    EXPECT_EQ (p.grooveReferenceName, "Second");
    EXPECT_TRUE (p.grooveReference.valid);

    rig.advance (899);
    box.timerCallback();
    EXPECT_TRUE (box.isLoading());
    rig.advance (1);
    box.timerCallback();
    EXPECT_FALSE (box.isLoading());
}

TEST_F (GrooveRefBoxTest, ClearButtonAndRightClickClear)
{
    p.loadGrooveFromLoop (writeLoop ("Loop.wav", 2, 0.6));
    rig.tick();
    const int w = box.getWidth(), h = box.getHeight();
    const juce::Point<int> clearButton (w - 29 + 12, h / 2);

    press (clearButton, widgettest::left);
    EXPECT_FALSE (p.grooveReference.valid);
    EXPECT_TRUE (p.grooveReferenceName.isEmpty());
    EXPECT_FALSE (box.hasGroove());
    EXPECT_EQ (rig.status(), "Back to Pindrel's own groove.");

    p.loadGrooveFromLoop (writeLoop ("Loop.wav", 2, 0.6));
    rig.tick();
    press ({ 30, h / 2 }, widgettest::right);
    EXPECT_FALSE (p.grooveReference.valid);

    // Without a groove a right-click does nothing.
    rig.editor->refreshTickNow();
    const auto before = rig.status();
    press ({ 30, h / 2 }, widgettest::right);
    EXPECT_EQ (rig.status(), before);
}

// The analysis waits on the worker's latch: the message thread goes on meanwhile.
TEST_F (GrooveRefBoxTest, WindowAnswersWhileTheAnalysisRuns)
{
    auto& worker = rig.editor->getLoopAnalysisWorker();
    worker.hold();
    drop (writeLoop ("Held.wav", 2, 0.6));
    ASSERT_TRUE (pumpUntil ([&worker] { return worker.isWaitingOnLatch(); }, 10000, "the latch"));

    bool posted = false;
    juce::MessageManager::callAsync ([&posted] { posted = true; });
    EXPECT_TRUE (pumpUntil ([&posted] { return posted; }));

    struct Ticker : juce::Timer
    {
        int ticks = 0;
        void timerCallback() override { ++ticks; }
    } ticker;
    ticker.startTimer (5);
    EXPECT_TRUE (pumpUntil ([&ticker] { return ticker.ticks >= 3; }));
    ticker.stopTimer();

    const auto historyBefore = p.history.size();
    testing_helpers::click (rig.get<juce::Button> ("generateButton"));
    EXPECT_EQ (p.history.size(), historyBefore + 1);

    EXPECT_TRUE (box.isLoading());
    EXPECT_FALSE (box.isAnalysisDone());
    worker.release();
    finishLoading();
    EXPECT_EQ (p.grooveReferenceName, "Held");
}

// Closing the window cancels the analysis, waits for it, and its answer touches nothing.
TEST_F (GrooveRefBoxTest, ClosedMidAnalysisNothingIsTouched)
{
    for (const bool released : { false, true })
    {
        SCOPED_TRACE (released ? "released" : "held");
        EditorRig second (Wrapper::wrapperType_VST3);
        auto& worker = second.editor->getLoopAnalysisWorker();
        worker.hold();
        second.get<GrooveRefBox> ("grooveBox").filesDropped ({ writeLoop ("Gone.wav", 2, 0.6).getFullPathName() }, 0, 0);
        ASSERT_TRUE (pumpUntil ([&worker] { return worker.isWaitingOnLatch(); }, 10000, "the latch"));
        if (released)
            worker.release(); // it may finish and post its answer before the window goes
        second.closeEditor();
        testing_helpers::drainMessages();
        EXPECT_FALSE (second.processor->grooveReference.valid);
    }
}

// Narrow, tiny and wide boxes paint every state without a framework assertion.
TEST_F (GrooveRefBoxTest, PaintsEveryStateAtAnySize)
{
    GrooveRefBox alone;
    alone.onLoopChosen = [] (const juce::File&) {};
    for (const auto size : { juce::Point<int> (1, 1), { 20, 10 }, { 33, 46 }, { 299, 46 }, { 300, 46 }, { 600, 50 } })
    {
        alone.setSize (size.x, size.y);
        alone.setGroove (false, {}, 0.0f);
        EXPECT_TRUE (alone.createComponentSnapshot (alone.getLocalBounds()).isValid());
        alone.setGroove (true, "A Loop With A Long Name", 61.5f);
        EXPECT_TRUE (alone.createComponentSnapshot (alone.getLocalBounds()).isValid());
        alone.loadLoop (juce::File ("/tmp/loop.wav"));
        EXPECT_TRUE (alone.createComponentSnapshot (alone.getLocalBounds()).isValid());
        alone.analysisFinished ({});
        alone.clock = [] { return juce::uint32 (0x7fffffff); }; // long past the display's end
        alone.timerCallback();
        alone.clock = nullptr;
    }
}
} // namespace
