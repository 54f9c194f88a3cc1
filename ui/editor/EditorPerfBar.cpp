// The pattern bar's wishes carried to the model, and the reference loop's analysis off the
// message thread.

#include "ui/editor/PindrelEditor.h"

// Connects the bar's callbacks to the model. They capture this, so the editor must outlive every
// call the bar and its groove box make. Status texts go through onHoverText.
void PindrelEditor::wirePerfBar()
{
    perfBar.onStatus = [this] (const juce::String& text) { onHoverText (text); };
    perfBar.onLayout = [this] { placeFillAndVaryButtons(); };

    // Each wish is answered with the bar's new view before the callback returns.
    const auto answered = [this] (auto wish) {
        // The returned lambda keeps its own copy of the wish, so it stays valid after this method
        // ends. The generic arguments let one wrapper serve bool, int and chain callbacks; a
        // wish's result is dropped, which is why onClearSlot is written out by hand.
        return [this, wish] (auto... args) {
            wish (args...);
            updatePerfBar (model.now());
        };
    };
    perfBar.onSongMode = answered ([this] (bool on) { model.setSongMode (on); });
    perfBar.onQueueSlot = answered ([this] (int slot) { model.queueSlot (slot); });
    perfBar.onSongChain = answered ([this] (const std::vector<SongChainEntry>& chain) { model.setSongChain (chain); });
    perfBar.onNewFills = [this] { model.newSongFills(); };
    perfBar.onCopySlot = answered ([this] (int slot) { model.copyCurrentSlotTo (slot); });
    perfBar.onClearSlot = [this] (int slot) {
        const bool cleared = model.clearSlot (slot);
        updatePerfBar (model.now());
        return cleared;
    };

    auto& box = perfBar.grooveBox;
    box.onStatus = [this] (const juce::String& text) { onHoverText (text); };
    box.clock = [this] { return model.now(); };
    box.onLoopChosen = [this] (const juce::File& file) { startLoopAnalysis (file); };
    box.onClear = [this] {
        model.clearGroove();
        updatePerfBar (model.now());
    };
}

void PindrelEditor::startLoopAnalysis (const juce::File& file)
{
    const double tempoHint = model.loopTempoHint(); // read here, before the work starts
    // The editor can be closed while the analysis runs; the pointer then turns null and the result
    // is discarded. The work itself captures only the file and the tempo, never the editor.
    juce::Component::SafePointer<PindrelEditor> safe (this);
    loopAnalysis.start (
        [file, tempoHint] (const std::function<bool()>& cancelled) {
            return EditorModel::analyseLoop (file, tempoHint, cancelled);
        },
        [safe] (const LoopAnalysis& result) {
            if (safe == nullptr)
                return;
            // Stored first, so the view and the groove box are updated from a model that already
            // holds the result.
            safe->model.storeLoopAnalysis (result);
            safe->updatePerfBar (safe->model.now());
            safe->perfBar.grooveBox.analysisFinished (result);
        });
}
