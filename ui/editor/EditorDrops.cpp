// Files and paths dropped on the window, and the chooser of a row's sample.

#include "ui/editor/PindrelEditor.h"

#include "sounds/DroppedPaths.h"
#include "ui/editor/DroppedText.h"

// Turns a grid point into a row id. displayRows maps screen position to row, so the index found
// from y is a position in that list, not the row itself. An empty list gives 0.
int PindrelEditor::dropRowAt (juce::Point<int> gridPoint) const
{
    const auto& rows = stepGrid.displayRows;
    if (rows.empty())
        return 0;
    int index = stepGrid.rowIndexAtY (gridPoint.y);
    if (index < 0) // over the open velocity lane: the row it belongs to
        index = juce::jmax (0, stepGrid.displayIndexOfRow (selectedRow));
    // Clamps points below the last row onto it: with 8 rows shown, index 11 becomes 7.
    return rows[(size_t) juce::jmin (index, (int) rows.size() - 1)];
}

void PindrelEditor::fileDragMove (const juce::StringArray&, int x, int y)
{
    fileDragActive = true;
    const auto p = stepGrid.getLocalPoint (this, juce::Point<int> (x, y));
    // Exactly one of the two marks is set: a row while over the grid, or fileDragOverAll with row
    // -1 anywhere else in the window.
    if (stepGrid.getLocalBounds().contains (p))
    {
        stepGrid.fileDragRow = dropRowAt (p);
        stepGrid.fileDragOverAll = false;
    }
    else
    {
        stepGrid.fileDragRow = -1;
        stepGrid.fileDragOverAll = true;
    }
    stepGrid.repaint();
    repaint();
}

void PindrelEditor::fileDragExit (const juce::StringArray&)
{
    fileDragActive = false;
    stepGrid.fileDragRow = -1;
    stepGrid.fileDragOverAll = false;
    stepGrid.repaint();
    repaint();
}

void PindrelEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    // A drop ends the drag too, so the marks are cleared before the files are handled.
    fileDragExit (files);
    // Bounded and cleaned before any juce::File is made of them (see droppedPath).
    handleDroppedFiles (pn::droppedPaths (files), x, y);
}

bool PindrelEditor::isInterestedInTextDrag (const juce::String& text)
{
    return pn::droppedTextNamesAFile (text);
}

void PindrelEditor::textDropped (const juce::String& text, int x, int y)
{
    handleDroppedFiles (pn::filesNamedInDroppedText (text), x, y);
}

// Shared end of file and text drops. One existing file over the grid goes to the row under the
// pointer, whatever its name; everything else, including several files dropped on the grid, is
// matched to rows by loadKitFromFiles.
void PindrelEditor::handleDroppedFiles (const juce::StringArray& paths, int x, int y)
{
    const auto p = stepGrid.getLocalPoint (this, juce::Point<int> (x, y));
    // An empty juce::File stands for "not a single absolute path", as juce::File expects absolute
    // paths.
    const juce::File first (paths.size() == 1 && juce::File::isAbsolutePath (paths[0]) ? juce::File (paths[0]) : juce::File());
    const bool single = first != juce::File() && first.exists() && ! first.isDirectory();

    if (single && stepGrid.getLocalBounds().contains (p))
    {
        const int row = dropRowAt (p);
        if (model.loadRowSample (row, first))
        {
            model.audition (row, 0, 0.85f);
            setStatus (model.rowName (row) + " = " + first.getFileNameWithoutExtension());
        }
        else
        {
            setStatus ("Couldn't read " + first.getFileName());
        }
        refresh();
        // A failed read stops here as well, so the file is never retried as a kit.
        return;
    }

    const auto result = model.loadKitFromFiles (paths);
    refresh();

    const int loaded = result.loaded.size();
    const int missed = result.unrecognised.size();
    if (loaded > 0)
    {
        auto text =
            "Loaded " + juce::String (loaded) + (loaded == 1 ? " sound: " : " sounds: ") + result.loaded.joinIntoString (", ");
        // With 3 loaded and 1 missed, the text starts "Loaded 3 sounds: " and ends "(1 not
        // recognised)".
        if (missed > 0)
            text << "  (" << missed << " not recognised)";
        setStatus (text);
    }
    else if (single)
    {
        setStatus ("Couldn't tell which row \"" + first.getFileNameWithoutExtension() + "\" is for. Drop it onto a row instead.");
    }
    else
    {
        setStatus ("No drum sounds were recognised by name. Drop the files onto rows instead.");
    }
}

//==============================================================================
void PindrelEditor::chooseRowSample()
{
    // Copied now because the chooser is asynchronous and the selection may change before it
    // answers.
    const int row = selectedRow;
    // Held in a member because the chooser must outlive this call while its dialog is open.
    fileChooser = std::make_unique<juce::FileChooser> ("Load a " + model.rowName (row) + " sample", juce::File(),
                                                       model.audioFileWildcard());
    fileChooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [safe = juce::Component::SafePointer<PindrelEditor> (this), row] (const juce::FileChooser& chooser) {
            // The editor may be closed before the callback runs; the SafePointer is then null.
            if (safe != nullptr)
                safe->onRowSampleChosen (row, chooser.getResult());
        });
}

void PindrelEditor::onRowSampleChosen (int row, const juce::File& file)
{
    // Cancelling the chooser yields an empty File, which leaves the row and status unchanged.
    if (file == juce::File() || file.isDirectory())
        return;
    if (model.loadRowSample (row, file))
    {
        model.audition (row, 0, 0.85f);
        refresh();
    }
    else
    {
        setStatus ("Couldn't read " + file.getFileName());
    }
}
