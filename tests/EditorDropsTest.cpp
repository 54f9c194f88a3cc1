// Files and paths dropped on the window, as the framework hands them over, and the row's chooser.

#include "ui/look/Palette.h"

#include "tests/EditorRig.h"

#include <gtest/gtest.h>

namespace
{
using testing_helpers::EditorRig;
using Wrapper = juce::AudioProcessor::WrapperType;

// A folder of sample files for one test.
struct SampleFolder
{
    SampleFolder()
    {
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("drops", "", false);
        dir.createDirectory();
    }
    ~SampleFolder() { dir.deleteRecursively(); }

    // A short stereo WAV click.
    juce::File wav (const juce::String& relativePath) const
    {
        const auto file = dir.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        juce::AudioBuffer<float> audio (2, 4800);
        audio.clear();
        for (int i = 0; i < 480; ++i)
            for (int c = 0; c < 2; ++c)
                audio.setSample (c, i, 0.5f * (1.0f - (float) i / 480.0f));
        juce::WavAudioFormat format;
        std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 48000.0, 2, 16, {}, 0));
        if (writer != nullptr)
        {
            stream.release();
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        return file;
    }

    juce::File text (const juce::String& relativePath) const
    {
        const auto file = dir.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("not audio");
        return file;
    }

    juce::File dir;
};

// The centre of a shown row, in editor coordinates.
juce::Point<int> rowCentre (EditorRig& rig, int row)
{
    auto& grid = rig.get<StepGrid> ("stepGrid");
    const int index = grid.displayIndexOfRow (row);
    const juce::Point<int> local (grid.getWidth() / 2, (int) (grid.rowTop (index) + grid.rowHeight() / 2.0f));
    return rig.editor->getLocalPoint (&grid, local);
}

// A point of the window away from the grid: the header.
const juce::Point<int> outside (640, 120);

void drop (EditorRig& rig, const juce::StringArray& paths, juce::Point<int> at)
{
    rig.editor->fileDragEnter (paths, at.x, at.y);
    rig.editor->fileDragMove (paths, at.x, at.y);
    rig.editor->filesDropped (paths, at.x, at.y);
}

} // namespace

TEST (EditorDrops, OneFileOnARowLoadsThatRow)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    SampleFolder folder;
    const auto file = folder.wav ("My Crack.wav");
    auto& p = *rig.processor;
    p.auditionVelocity[1].store (0.0f);
    p.auditionPitch[1].store (5);

    drop (rig, { file.getFullPathName() }, rowCentre (rig, 1));
    EXPECT_EQ (rig.status(), "Snare = My Crack");
    EXPECT_EQ (rig.editor->getModel().rowSampleName (1), "My Crack");
    EXPECT_FLOAT_EQ (p.auditionVelocity[1].load(), 0.85f); // the row sounds once
    EXPECT_EQ (p.auditionPitch[1].load(), 0);
    EXPECT_EQ (rig.get<StepGrid> ("stepGrid").fileDragRow, -1);

    // A file that does not decode changes nothing and says so.
    const auto broken = folder.text ("broken.wav");
    p.auditionVelocity[2].store (0.0f);
    drop (rig, { broken.getFullPathName() }, rowCentre (rig, 2));
    EXPECT_EQ (rig.status(), "Couldn't read broken.wav");
    EXPECT_NE (rig.editor->getModel().rowSampleName (2), "broken");
    EXPECT_EQ (p.auditionVelocity[2].load(), 0.0f);

    // The chooser's answer: a failed load says so too; a good one loads the row fixed at launch.
    rig.editor->onRowSampleChosen (3, broken);
    EXPECT_EQ (rig.status(), "Couldn't read broken.wav");
    rig.editor->onRowSampleChosen (3, file);
    EXPECT_EQ (rig.editor->getModel().rowSampleName (3), "My Crack");
    EXPECT_FLOAT_EQ (p.auditionVelocity[3].load(), 0.85f);
    rig.editor->onRowSampleChosen (3, folder.dir); // a folder is no sample
    rig.editor->onRowSampleChosen (3, juce::File());
    EXPECT_EQ (rig.editor->getModel().rowSampleName (3), "My Crack");
}

TEST (EditorDrops, DropsAwayFromARowSortAKit)
{
    struct Case
    {
        const char* name;
        juce::StringArray files; // paths relative to the folder; "dir:" drops a folder
        bool onGrid;
        const char* status;
    };
    const Case cases[] = {
        { "pad.wav below the grid", { "pad.wav" }, false, "Couldn't tell which row \"pad\" is for. Drop it onto a row instead." },
        { "one kick outside", { "Kick 1.wav" }, false, "Loaded 1 sound: Kick: Kick 1" },
        { "five files, three placed",
          { "kick.wav", "snare.wav", "hat.wav", "pad.wav", "string.wav" },
          true,
          "Loaded 3 sounds: Closed Hat: hat, Kick: kick, Snare: snare  (2 not recognised)" },
        { "two unknown files",
          { "pad.wav", "string.wav" },
          false,
          "No drum sounds were recognised by name. Drop the files onto rows instead." },
        { "a folder on a row", { "dir:kit" }, true, "Loaded 2 sounds: Clap: Clap 909, Open Hat: OH long" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorRig rig (Wrapper::wrapperType_VST3);
        SampleFolder folder;
        folder.wav ("kit/Clap 909.wav");
        folder.wav ("kit/OH long.wav");
        juce::StringArray paths;
        for (const auto& f : c.files)
            paths.add (f.startsWith ("dir:") ? folder.dir.getChildFile (f.substring (4)).getFullPathName()
                                             : folder.wav (f).getFullPathName());
        const auto before = rig.editor->getModel().rowSampleName (0);

        drop (rig, paths, c.onGrid ? rowCentre (rig, 0) : outside);
        EXPECT_EQ (rig.status(), c.status);
        if (juce::String (c.status).startsWith ("Couldn't") || juce::String (c.status).startsWith ("No drum"))
        {
            EXPECT_EQ (rig.editor->getModel().rowSampleName (0), before);
        }
    }
}

TEST (EditorDrops, PathsDroppedAsText)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    SampleFolder folder;
    const auto snare = folder.wav ("Snare Top.wav");
    const auto kick = folder.wav (juce::String::fromUTF8 ("my drums/Caf\xc3\xa9 Kick.wav"));

    // A quoted path from a terminal, on the Clap row.
    const auto quoted = "'" + snare.getFullPathName() + "'\n";
    EXPECT_TRUE (rig.editor->isInterestedInTextDrag (quoted));
    const auto clap = rowCentre (rig, 2);
    rig.editor->textDropped (quoted, clap.x, clap.y);
    EXPECT_EQ (rig.status(), "Clap = Snare Top");

    // A uri-list whose names hold "%20" and UTF-8, with a comment line, away from the grid.
    const auto uriList = "# dragged from a file manager\r\n" + testing_helpers::fileUri (kick.getFullPathName()) + "\r\n"
                         + testing_helpers::fileUri (snare.getFullPathName()) + "\r\n";
    ASSERT_TRUE (testing_helpers::fileUri (kick.getFullPathName()).contains ("%20")
                 && testing_helpers::fileUri (kick.getFullPathName()).contains ("%C3%A9"));
    EXPECT_TRUE (rig.editor->isInterestedInTextDrag (uriList));
    rig.editor->textDropped (uriList, outside.x, outside.y);
    EXPECT_EQ (rig.status(), juce::String::fromUTF8 ("Loaded 2 sounds: Kick: Caf\xc3\xa9 Kick, Snare: Snare Top"));

    // Text that names nothing is not taken.
    EXPECT_FALSE (rig.editor->isInterestedInTextDrag ("hello\nrelative/kick.wav\n#" + snare.getFullPathName()));

    // Ten thousand lines: only the first lines are read, so the answer comes at once.
    juce::String junk;
    for (int i = 0; i < 9999; ++i)
        junk << "line " << i << "\n";
    EXPECT_FALSE (rig.editor->isInterestedInTextDrag (junk + snare.getFullPathName()));
    const auto first = snare.getFullPathName() + "\n" + junk;
    EXPECT_TRUE (rig.editor->isInterestedInTextDrag (first));
    const auto kickRow = rowCentre (rig, 0);
    rig.editor->textDropped (first, kickRow.x, kickRow.y);
    EXPECT_EQ (rig.status(), "Kick = Snare Top");
}

// Dropped paths are cleaned before they name a file: ".." stops at the root, and a path longer
// than the system takes names nothing.
TEST (EditorDrops, DroppedPathsStayUnderTheRoot)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    SampleFolder folder;
    const auto kick = folder.wav ("special/kick.wav");
    const auto previous = juce::File::getCurrentWorkingDirectory();
    folder.dir.setAsCurrentWorkingDirectory();
    const auto before = rig.editor->getModel().rowSampleName (0);

    const juce::String noKit = "No drum sounds were recognised by name. Drop the files onto rows instead.";
    for (const juce::String& path : { juce::String ("/../special/kick.wav"), juce::String::repeatedString ("/.", 100000) })
    {
        drop (rig, { path }, rowCentre (rig, 0));
        EXPECT_EQ (rig.status(), noKit);
        EXPECT_EQ (rig.editor->getModel().rowSampleName (0), before);
    }

    // Runs of separators and dot segments around a real path still reach it.
    drop (rig, { "//" + folder.dir.getFullPathName() + "/./x/..//special/kick.wav" }, rowCentre (rig, 0));
    EXPECT_EQ (rig.status(), "Kick = kick");
    previous.setAsCurrentWorkingDirectory();
}

// The hint over the window shows while files are dragged anywhere but over a grid row.
TEST (EditorDrops, DropHintOnlyAwayFromTheGridRows)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    auto& editor = *rig.editor;
    auto& grid = rig.get<StepGrid> ("stepGrid");
    const juce::StringArray files { "/nonexistent/kick.wav" };

    auto hintShown = [&] {
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        return image.getPixelAt (4, 400) == Palette::lime;
    };

    EXPECT_FALSE (hintShown());
    editor.fileDragEnter (files, outside.x, outside.y);
    EXPECT_EQ (grid.fileDragRow, -1);
    EXPECT_TRUE (grid.fileDragOverAll);
    EXPECT_TRUE (hintShown());

    const auto row = rowCentre (rig, 3);
    editor.fileDragMove (files, row.x, row.y);
    EXPECT_EQ (grid.fileDragRow, 3);
    EXPECT_FALSE (grid.fileDragOverAll);
    EXPECT_FALSE (hintShown());

    // Over the selected row's open velocity lane the drop goes to that row.
    rig.editor->selectRow (2);
    auto& lane = *rig.find ("velocityLane");
    ASSERT_TRUE (lane.isVisible());
    const auto overLane = editor.getLocalPoint (&lane, lane.getLocalBounds().getCentre());
    ASSERT_TRUE (grid.getBoundsInParent().contains (grid.getParentComponent()->getLocalPoint (&editor, overLane)));
    editor.fileDragMove (files, overLane.x, overLane.y);
    EXPECT_EQ (grid.fileDragRow, 2);
    EXPECT_FALSE (grid.fileDragOverAll);

    editor.fileDragMove (files, outside.x, outside.y);
    EXPECT_TRUE (hintShown());
    editor.fileDragExit (files);
    EXPECT_FALSE (grid.fileDragOverAll);
    EXPECT_FALSE (hintShown());
}
