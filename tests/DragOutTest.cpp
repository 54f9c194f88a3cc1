// The export tiles and row handles on a real editor, driven through their own mouse handlers. The
// system drag is replaced by a spy here (a real one grabs the shared display's pointer); the drag
// between two programs is tools/drag-check.sh's.

#include "tests/EditorRig.h"

#include "ui/widgets/ExportTile.h"
#include "ui/widgets/FileDrag.h"
#include "ui/widgets/LaneRow.h"
#include "ui/widgets/RowDragHandle.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace testing_helpers;

namespace
{
const juce::String severalFiles = " files. To get one track per file, check your DAW's drop options.";

// Stands in for the system drag: what was handed over, and the completion it was given.
struct DragSpy
{
    int starts = 0;
    juce::StringArray paths;
    std::function<void()> onEnd;
    bool accepts = true;

    void watch (FileDragSource& source)
    {
        source.startDrag = [this] (const juce::StringArray& p, juce::Component&, std::function<void()> end) {
            ++starts;
            paths = p;
            onEnd = std::move (end);
            return accepts;
        };
    }
};

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys shiftLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

// A press at (20, 10) and one drag event per offset from it.
void press (juce::Component& c, const std::vector<juce::Point<float>>& offsets, const std::vector<juce::ModifierKeys>& mods = {})
{
    const juce::Point<float> down { 20.0f, 10.0f };
    c.mouseDown (mouseEvent (c, down, down, 1));
    auto m = mods.begin();
    for (const auto offset : offsets)
    {
        const auto keys = m != mods.end() ? *m++ : left;
        c.mouseDrag (mouseEvent (c, down + offset, down, 1, keys));
    }
}

void release (juce::Component& c)
{
    const juce::Point<float> at { 20.0f, 10.0f };
    c.mouseUp (mouseEvent (c, at, at, 1));
}

juce::File privateFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Pindrel-" + juce::String ((juce::uint64) ::geteuid()));
}

// A real editor on a two-bar groove with hits on Kick, Snare, Closed Hat and Perc only.
struct DragRig : EditorRig
{
    DragRig()
        : EditorRig (Wrapper::wrapperType_VST3)
    {
        auto& p = *processor;
        p.pattern = Pattern {};
        p.setParameterPlain (pn::ids::bars, 2.0f);
        p.currentBpm.store (130.0);
        for (const auto& [row, step] : std::initializer_list<std::pair<int, int>> { { 0, 0 }, { 0, 8 }, { 1, 4 }, { 4, 2 }, { 4, 6 }, { 7, 14 } })
            p.pattern.steps[(size_t) row][(size_t) step].velocity = 100;
        p.rebuildPlayback();
    }

    ExportTile& tile (int kind) { return get<ExportTile> ("exportTiles[" + juce::String (kind) + "]"); }
    RowDragHandle& handle (int row) { return get<LaneRow> ("laneRows[" + juce::String (row) + "]").dragHandle; }
};
} // namespace

//==============================================================================
TEST (DragOut, StartsOnlyPastItsThreshold)
{
    DragRig rig;
    auto& tile = rig.tile (0);
    auto& handle = rig.handle (0);
    DragSpy tileSpy, handleSpy;
    tileSpy.watch (tile);
    handleSpy.watch (handle);

    // The distance from the press, to the nearest whole pixel: more than 5 for a tile, 4 for a handle.
    struct Case
    {
        bool onTile;
        float dx, dy;
        bool starts;
    };
    const Case cases[] = {
        { true, 5.0f, 0.0f, false },  { true, 3.0f, 4.0f, false }, { true, 5.4f, 0.0f, false },
        { true, 6.0f, 0.0f, true },   { true, 0.0f, -6.0f, true }, { true, 4.3f, 4.3f, true },
        { false, 4.0f, 0.0f, false }, { false, 0.0f, 4.4f, false }, { false, 5.0f, 0.0f, true },
        { false, -3.0f, 4.0f, true },
    };
    for (const auto& c : cases)
    {
        auto& spy = c.onTile ? tileSpy : handleSpy;
        FileDragSource& source = c.onTile ? (FileDragSource&) tile : handle;
        const int before = spy.starts;
        // Shift makes the handle's file a MIDI file, quick to write.
        press (source, { { c.dx, c.dy } }, { shiftLeft });
        EXPECT_EQ (spy.starts - before, c.starts ? 1 : 0) << (c.onTile ? "tile " : "handle ") << c.dx << ", " << c.dy;
        release (source);
    }
}

TEST (DragOut, HandleOfASilentRowSaysSoAndWritesNothing)
{
    DragRig rig;
    const auto rowsFolder = PindrelProcessor::dragFolder (-1);
    ASSERT_TRUE (rowsFolder.deleteRecursively());
    rig.processor->rowMuted[0] = true;
    struct Case
    {
        int row;
        const char* status;
    };
    for (const auto& c : { Case { 0, "Kick is empty or muted - nothing to drag" }, Case { 2, "Clap is empty or muted - nothing to drag" } })
    {
        auto& handle = rig.handle (c.row);
        DragSpy spy;
        spy.watch (handle);
        press (handle, { { 10.0f, 0.0f } });
        EXPECT_EQ (rig.status(), c.status);
        EXPECT_EQ (spy.starts, 0);
        EXPECT_FALSE (handle.isDragStarted());
        release (handle);
    }
    EXPECT_TRUE (rowsFolder.findChildFiles (juce::File::findFiles, false).isEmpty());
}

TEST (DragOut, ShiftChoosesMidiOnlyOnTheEventThatStartsTheDrag)
{
    DragRig rig;
    auto& handle = rig.handle (0);
    struct Case
    {
        std::vector<juce::ModifierKeys> mods;
        const char* extension;
    };
    // Shift on the crossing event; Shift pressed only after the drag began.
    for (const auto& c : { Case { { shiftLeft }, ".mid" }, Case { { left, shiftLeft, shiftLeft }, ".wav" } })
    {
        DragSpy spy;
        spy.watch (handle);
        press (handle, { { 6.0f, 0.0f }, { 12.0f, 0.0f }, { 20.0f, 3.0f } }, c.mods);
        ASSERT_EQ (spy.starts, 1);
        ASSERT_EQ (spy.paths.size(), 1);
        const juce::File file (spy.paths[0]);
        EXPECT_EQ (file.getFileExtension(), c.extension);
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (file.getParentDirectory(), PindrelProcessor::dragFolder (-1));
        EXPECT_EQ (rig.status(), "Dragging " + file.getFileName());
        EXPECT_TRUE (file.getFileName().startsWith ("01 Kick - "));
        release (handle);
    }
}

TEST (DragOut, TilesDragTheirFilesAndSayHowMany)
{
    DragRig rig;
    const juce::StringArray rows { "01 Kick", "02 Snare", "05 Closed Hat", "08 Perc" };
    struct Case
    {
        int kind;
        int files;
        const char* extension;
    };
    for (const auto& c : { Case { 0, 1, ".mid" }, Case { 1, 4, ".mid" }, Case { 2, 4, ".wav" }, Case { 3, 1, ".wav" } })
    {
        auto& tile = rig.tile (c.kind);
        DragSpy spy;
        spy.watch (tile);
        press (tile, { { 8.0f, 0.0f }, { 16.0f, 0.0f } });
        ASSERT_EQ (spy.starts, 1) << c.kind;
        ASSERT_EQ (spy.paths.size(), c.files) << c.kind;
        EXPECT_TRUE (tile.isDragStarted());
        for (int i = 0; i < spy.paths.size(); ++i)
        {
            const juce::File file (spy.paths[i]);
            EXPECT_TRUE (file.existsAsFile() && file.getFileExtension() == c.extension) << spy.paths[i];
            EXPECT_TRUE (file.isAChildOf (privateFolder())) << spy.paths[i];
            if (c.files > 1)
            {
                EXPECT_TRUE (file.getFileName().startsWith (rows[i] + " - ")) << spy.paths[i];
            }
        }
        EXPECT_EQ (rig.status(), c.files == 1 ? "Dragging " + juce::File (spy.paths[0]).getFileName()
                                               : "Dragging " + juce::String (c.files) + severalFiles);
        // The drag's end clears the tile.
        spy.onEnd();
        EXPECT_FALSE (tile.isDragStarted());
        release (tile);
    }

    // MIDI PER ROW with one exportable row names its file; with none there is nothing to drag.
    auto& perRow = rig.tile (1);
    DragSpy spy;
    spy.watch (perRow);
    for (const int r : { 1, 4, 7 })
        rig.processor->rowMuted[(size_t) r] = true;
    press (perRow, { { 8.0f, 0.0f } });
    ASSERT_EQ (spy.paths.size(), 1);
    EXPECT_EQ (rig.status(), "Dragging 01 Kick - " + rig.processor->exportFileStem() + ".mid");
    release (perRow);

    rig.processor->rowMuted[0] = true;
    press (perRow, { { 8.0f, 0.0f } });
    EXPECT_EQ (spy.starts, 1);
    EXPECT_EQ (rig.status(), "Nothing to export: every row is empty or muted.");
    EXPECT_FALSE (perRow.isDragStarted());
    release (perRow);
}

TEST (DragOut, UnwritableDragFolderIsReportedAndNothingIsDragged)
{
    DragRig rig;
    const auto priv = privateFolder();
    const auto exportFolder = priv.getChildFile ("Pindrel export");
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    ASSERT_TRUE (priv.isDirectory() || priv.createDirectory());

    // A regular file where a folder must go; the message names the folder the files go in.
    struct Case
    {
        juce::File blocked;
        int kind; // -1: Kick's handle
        juce::File named;
    };
    const Case cases[] = {
        { priv.getChildFile ("Pindrel"), 0, priv.getChildFile ("Pindrel") },
        { exportFolder, 1, exportFolder },
        { exportFolder, 2, exportFolder },
        { exportFolder, 3, exportFolder },
        { exportFolder, -1, exportFolder.getChildFile ("rows") },
        { priv, 2, temp },
        { priv, -1, temp },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (c.blocked.deleteRecursively());
        ASSERT_TRUE (c.blocked.replaceWithText ("in the way"));
        DragSpy spy;
        FileDragSource& source = c.kind < 0 ? (FileDragSource&) rig.handle (0) : rig.tile (c.kind);
        spy.watch (source);
        press (source, { { 10.0f, 0.0f } });
        EXPECT_EQ (rig.status(), "Couldn't write the drag files in " + c.named.getFullPathName() + ".") << c.kind;
        EXPECT_EQ (spy.starts, 0) << c.kind;
        release (source);
        ASSERT_TRUE (c.blocked.deleteFile());
    }

    // Once the folder can be made again, the same gesture drags.
    DragSpy spy;
    spy.watch (rig.tile (2));
    press (rig.tile (2), { { 10.0f, 0.0f } });
    EXPECT_EQ (spy.paths.size(), 4);
    release (rig.tile (2));
}

TEST (DragOut, ADragThatCannotStartIsReportedAndClears)
{
    DragRig rig;
    auto& tile = rig.tile (0);
    auto& handle = rig.handle (0);
    for (FileDragSource* source : { (FileDragSource*) &tile, (FileDragSource*) &handle })
    {
        DragSpy spy;
        spy.accepts = false;
        spy.watch (*source);
        // No release between the moves: a drag refused keeps nothing held, so the next move tries again.
        press (*source, { { 10.0f, 0.0f }, { 20.0f, 0.0f } }, { shiftLeft, shiftLeft });
        EXPECT_EQ (spy.starts, 2);
        EXPECT_EQ (rig.status(), "Couldn't start the drag.");
        EXPECT_FALSE (source->isDragStarted());
        release (*source);
    }
}

TEST (DragOut, DragStateClearsOnPressReleaseAndEndButNotAfterTheEditorCloses)
{
    DragRig rig;
    auto& tile = rig.tile (3);
    auto& handle = rig.handle (1);
    DragSpy tileSpy, handleSpy;
    tileSpy.watch (tile);
    handleSpy.watch (handle);

    // A press while a drag is still marked started clears it, as does the release.
    press (tile, { { 10.0f, 0.0f } });
    ASSERT_TRUE (tile.isDragStarted());
    press (tile, {});
    EXPECT_FALSE (tile.isDragStarted());
    press (handle, { { 10.0f, 0.0f } }, { shiftLeft });
    ASSERT_TRUE (handle.isDragStarted());
    release (handle);
    EXPECT_FALSE (handle.isDragStarted());

    // With the system drags still running, the window closes; their ends arrive afterwards.
    press (tile, { { 10.0f, 0.0f } });
    press (handle, { { 10.0f, 0.0f } }, { shiftLeft });
    ASSERT_EQ (tileSpy.starts, 2);
    ASSERT_EQ (handleSpy.starts, 2);
    rig.closeEditor();
    tileSpy.onEnd();
    handleSpy.onEnd();
}

TEST (DragOut, BakeSwingReachesTheWriters)
{
    DragRig rig;
    auto& tile = rig.tile (0);
    auto& handle = rig.handle (0);
    DragSpy spy;
    spy.watch (tile);
    spy.watch (handle);
    std::vector<bool> flags;
    const auto writeFiles = tile.createFiles;
    const auto writeFile = handle.createFile;
    tile.createFiles = [&] (int kind, bool withFeel) {
        flags.push_back (withFeel);
        return writeFiles (kind, withFeel);
    };
    handle.createFile = [&] (int row, bool midi, bool withFeel) {
        flags.push_back (withFeel);
        return writeFile (row, midi, withFeel);
    };

    // The editor's BAKE SWING switch (on at first), then no one asked: with feel.
    click (rig.get<juce::ToggleButton> ("bakeSwingToggle"));
    for (FileDragSource* source : { (FileDragSource*) &tile, (FileDragSource*) &handle })
    {
        press (*source, { { 10.0f, 0.0f } }, { shiftLeft });
        release (*source);
    }
    tile.bakeSwing = nullptr;
    handle.bakeSwing = nullptr;
    for (FileDragSource* source : { (FileDragSource*) &tile, (FileDragSource*) &handle })
    {
        press (*source, { { 10.0f, 0.0f } }, { shiftLeft });
        release (*source);
    }
    EXPECT_EQ (flags, (std::vector<bool> { false, false, true, true }));
}

//==============================================================================
TEST (DragOut, FileUrisEscapeEveryByteAReceiverCouldMisread)
{
    struct Case
    {
        const char* path;
        const char* uri;
    };
    const Case cases[] = {
        { "/tmp/a b/mix.wav", "file:///tmp/a%20b/mix.wav" },
        { "/tmp/mix %41.wav", "file:///tmp/mix%20%2541.wav" },
        { "/tmp/#1 & 2+3.mid", "file:///tmp/%231%20%26%202%2B3.mid" },
        { "/tmp/Bass 100% & \xc3\xbc.wav", "file:///tmp/Bass%20100%25%20%26%20%C3%BC.wav" },
        { "/home/~user/a-b_c.d~", "file:///home/~user/a-b_c.d~" },
        { "/tmp/;?=@:[]'\"\\", "file:///tmp/%3B%3F%3D%40%3A%5B%5D%27%22%5C" },
    };
    for (const auto& c : cases)
    {
        const auto path = juce::String::fromUTF8 (c.path);
        const auto uri = pn::fileDragUri (path);
        EXPECT_EQ (uri, c.uri);
        // Read back as the framework's X11 drop target reads a text/uri-list line.
        const auto read = juce::URL::removeEscapeChars (uri.replace ("+", "%2B").replace ("file://", {}, true));
        EXPECT_EQ (read, path);
    }
}
