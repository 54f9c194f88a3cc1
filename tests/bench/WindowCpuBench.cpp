#include "tests/TestHelpers.h"

#include "engine/PindrelProcessor.h"
#include "ui/editor/PindrelEditor.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <memory>

// What a window costs while it sits on the display: the process's CPU time per wall second with
// the message loop running, measured for an empty framework window (the reference) and for the
// standalone form's editor in a window of the same kind, stopped and playing. The audio device is
// stood in for by a thread that renders 512-sample blocks at 48 kHz in real time, as a device
// callback would. Needs a display (xvfb-run, beside a window manager for a framed window).
// Seconds per case: PINDREL_WINDOW_SECONDS (default 20).
namespace
{
double processCpuSeconds()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
           + 1.0e-6 * (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

double secondsPerCase()
{
    const char* text = std::getenv ("PINDREL_WINDOW_SECONDS");
    const double seconds = text != nullptr ? std::atof (text) : 20.0;
    return seconds > 0.0 ? seconds : 20.0;
}

void runMessageLoopFor (double milliseconds)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() - start < milliseconds)
        juce::dispatchNextMessageOnSystemQueue (false);
}

// A device callback's pace: one block every block length, rendered on its own thread.
class PacedAudio : public juce::Thread
{
public:
    explicit PacedAudio (PindrelProcessor& p)
        : juce::Thread ("paced audio"),
          processor (p),
          buffer (p.getTotalNumOutputChannels(), blockSize)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        startThread (juce::Thread::Priority::highest);
    }
    ~PacedAudio() override
    {
        stopThread (2000);
        processor.releaseResources();
    }

    void run() override
    {
        const double blockMs = 1000.0 * blockSize / sampleRate;
        double due = juce::Time::getMillisecondCounterHiRes();
        while (! threadShouldExit())
        {
            midi.clear();
            processor.processBlock (buffer, midi);
            due += blockMs;
            const double wait = due - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0.0)
                juce::Thread::sleep ((int) wait);
        }
    }

private:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;
    PindrelProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

struct FramedWindow : juce::DocumentWindow
{
    FramedWindow()
        : juce::DocumentWindow ("Pindrel", juce::Colours::black, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
    {
    }
    void closeButtonPressed() override {}
};
} // namespace

// Argument: 0 an empty 1280 x 800 framework window; 1 the standalone editor, stopped; 2 playing
// a generated groove; 3 playing with no window and 4 stopped with no window (the audio and the
// processor's timer alone). core_fraction: CPU seconds per wall second of the whole process; a
// window's own cost is its case less the same transport with no window.
static void BM_WindowCpu (benchmark::State& state)
{
    const int which = (int) state.range (0);
    std::unique_ptr<PindrelProcessor> processor;
    std::unique_ptr<PindrelEditor> editor;
    std::unique_ptr<PacedAudio> audio;
    std::unique_ptr<juce::Component> emptyContent;
    FramedWindow window;

    if (which == 0)
    {
        emptyContent = std::make_unique<juce::Component>();
        emptyContent->setSize (1280, 800);
        window.setContentNonOwned (emptyContent.get(), true);
    }
    else
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<PindrelProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor->generate();
        if (which == 1 || which == 2)
        {
            editor.reset (dynamic_cast<PindrelEditor*> (processor->createEditorIfNeeded()));
            window.setContentNonOwned (editor.get(), true);
        }
        processor->previewPlaying.store (which == 2 || which == 3);
        audio = std::make_unique<PacedAudio> (*processor);
    }

    if (which <= 2)
    {
        window.setTopLeftPosition (40, 40);
        window.setVisible (true);
    }

    runMessageLoopFor (2000.0); // the window shown, the timers settled into their pace
    const double seconds = secondsPerCase();
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        const double cpuStart = processCpuSeconds();
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        runMessageLoopFor (seconds * 1000.0);
        cpu += processCpuSeconds() - cpuStart;
        wall += (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    }
    state.counters["core_fraction"] = cpu / wall;

    audio.reset();
    window.setVisible (false);
    window.clearContentComponent();
    if (editor != nullptr)
        processor->editorBeingDeleted (editor.get());
    editor.reset();
}
BENCHMARK (BM_WindowCpu)->DenseRange (0, 4)->Iterations (1)->Repetitions (3)->Unit (benchmark::kSecond)->UseRealTime();
