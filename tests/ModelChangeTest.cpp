/*
 * Drives a PindrelProcessor directly and checks the notices it sends to a ModelListener. A
 * recorder registers itself on the processor, counts the calls and merges their masks, so a test
 * can tell one combined notice from several small ones and see which parts were named. The table
 * test runs its actions on fresh processors; the other two cover state loads, undo and nested
 * batches. Counts are read right after a call and the timer is ticked by hand, so notices must
 * arrive synchronously.
 */
#include "AnalysisFixtures.h"

#include "engine/PindrelProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct NoticeRecorder : pn::ModelListener
{
    explicit NoticeRecorder (PindrelProcessor& p)
        : processor (p)
    {
        processor.addModelListener (this);
    }
    // The recorder holds a reference, so it must be declared after the processor: it is then
    // destroyed first and can still unregister.
    ~NoticeRecorder() override { processor.removeModelListener (this); }
    void modelChanged (uint32_t mask) override
    {
        ++count;
        // Merging loses which call named what; the count is what reveals an action that split its
        // notice in two.
        seen |= mask;
    }
    void reset() { count = 0, seen = 0; }

    PindrelProcessor& processor;
    int count = 0;
    uint32_t seen = 0;
};
} // namespace

// Every change the window shows raises a notice naming what it touched, once per action.
TEST (ModelChange, EveryChangeSaysWhatChanged)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory().wasOk());
    const auto kick = folder.getFile().getChildFile ("Kick.wav");
    ASSERT_TRUE (analysis_fixtures::writeWav (kick, std::vector<float> (4800, 0.25f), 48000.0));

    struct Case
    {
        const char* name;
        std::function<void (PindrelProcessor&)> action;
        uint32_t expected;
    };
    const Case cases[] = {
        { "generate", [] (PindrelProcessor& p) { p.generate(); }, pn::patternChanged | pn::historyChanged },
        { "fill", [] (PindrelProcessor& p) { p.fill(); }, pn::patternChanged | pn::historyChanged },
        { "vary", [] (PindrelProcessor& p) { p.vary(); }, pn::patternChanged | pn::historyChanged },
        { "history",
          [] (PindrelProcessor& p) {
              // A fresh pattern comes first so that there is a step to go back from. Both calls
              // send a notice, which is why this case expects two.
              p.generate();
              p.stepHistory (-1);
          },
          pn::patternChanged | pn::historyChanged },
        { "rotate", [] (PindrelProcessor& p) { p.rotateRow (0, 1); }, pn::patternChanged },
        { "focus", [] (PindrelProcessor& p) { p.focusRow (2); }, pn::rowsChanged },
        { "add track", [] (PindrelProcessor& p) { p.addTrack (0); }, pn::rowsChanged | pn::patternChanged | pn::soundsChanged },
        { "duplicate", [] (PindrelProcessor& p) { p.duplicateRow (1); },
          pn::rowsChanged | pn::patternChanged | pn::soundsChanged },
        { "sample", [&kick] (PindrelProcessor& p) { p.loadRowSample (0, kick); }, pn::soundsChanged },
        { "built-in sound", [] (PindrelProcessor& p) { p.useBuiltInSound (2); }, pn::soundsChanged },
        { "kit", [] (PindrelProcessor& p) { p.setBuiltInKit (3); }, pn::soundsChanged },
        { "kit files", [&kick] (PindrelProcessor& p) { p.loadKitFromFiles ({ kick.getFullPathName() }); }, pn::soundsChanged },
        { "root note", [] (PindrelProcessor& p) { p.setManualRootNote (0, 4); }, pn::soundsChanged },
        { "switch slot", [] (PindrelProcessor& p) { p.switchSlot (2); },
          pn::slotsChanged | pn::patternChanged | pn::rowsChanged | pn::historyChanged },
        { "queue slot", [] (PindrelProcessor& p) { p.queueSlot (3); }, pn::slotsChanged },
        { "song mode", [] (PindrelProcessor& p) { p.setSongMode (true); }, pn::slotsChanged },
        { "feel", [] (PindrelProcessor& p) { p.applyFeel (1); }, pn::presetChanged | pn::patternChanged | pn::historyChanged },
        { "state", [] (PindrelProcessor& p) { p.readState (p.writeState (true), true); }, pn::allChanged },
    };

    for (const auto& c : cases)
    {
        // A new processor keeps one action from affecting the next, and the recorder joins after
        // construction, so notices sent while it is built are not counted.
        PindrelProcessor p;
        NoticeRecorder notices (p);
        c.action (p);
        // Masking with the expected bits means a missing bit fails and an extra one is let
        // through.
        EXPECT_EQ (notices.seen & c.expected, c.expected) << c.name;
        EXPECT_EQ (notices.count, c.name == std::string ("history") ? 2 : 1) << c.name;
    }
}

TEST (ModelChange, StateLoadsAndUndoTellTheListeners)
{
    PindrelProcessor p;
    juce::MemoryBlock state;
    p.getStateInformation (state);

    NoticeRecorder notices (p);
    p.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (notices.seen, (uint32_t) pn::allChanged);

    // An undo step restores a snapshot and tells of it at once.
    p.undoResetRequested.store (true);
    p.timerCallback();
    p.setParameterPlain (pn::ids::density, 10.0f);
    // The undo step appears after some number of ticks, so the loop stops as soon as the stack has
    // one. The limit of 60 turns a step that never comes into a failure below, not a hang.
    for (int tick = 0; tick < 60 && p.undoStack.empty(); ++tick)
        p.timerCallback();
    ASSERT_FALSE (p.undoStack.empty());
    // Drops the notices gathered by the state load and the parameter change, leaving undo's own.
    notices.reset();
    p.undo();
    EXPECT_EQ (notices.seen, (uint32_t) pn::allChanged);
    EXPECT_EQ (notices.count, 1);
}

TEST (ModelChange, BatchesNestAndTellOnceAtTheEnd)
{
    PindrelProcessor p;
    NoticeRecorder notices (p);
    {
        const PindrelProcessor::ModelChangeBatch outer (p);
        p.notifyModelChanged (pn::rowsChanged);
        {
            const PindrelProcessor::ModelChangeBatch inner (p);
            p.notifyModelChanged (pn::soundsChanged);
        }
        // The inner batch has ended by now, yet nothing may be sent while the outer one is open.
        EXPECT_EQ (notices.count, 0);
    }
    EXPECT_EQ (notices.count, 1);
    // The two masks, one from each level, arrive merged in the single notice.
    EXPECT_EQ (notices.seen, (uint32_t) (pn::rowsChanged | pn::soundsChanged));

    // A batch that gathered nothing tells nothing.
    notices.reset();
    {
        const PindrelProcessor::ModelChangeBatch empty (p);
    }
    EXPECT_EQ (notices.count, 0);
}
