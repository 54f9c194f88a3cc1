#pragma once

#include "engine/PindrelProcessor.h"
#include "ui/editor/PindrelEditor.h"

#include <memory>

// The real editor on a real processor (plug-in form) at 1280 x 800, closed as a host closes it.
// Editors need a display: run the benchmarks under xvfb-run.
struct BenchEditor
{
    BenchEditor()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        processor = std::make_unique<PindrelProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        editor.reset (dynamic_cast<PindrelEditor*> (processor->createEditorIfNeeded()));
    }
    ~BenchEditor()
    {
        processor->editorBeingDeleted (editor.get());
        editor.reset();
        processor.reset();
    }

    std::unique_ptr<PindrelProcessor> processor;
    std::unique_ptr<PindrelEditor> editor;
};
