#pragma once

#include "engine/ParameterLayout.h"
#include "engine/RowSoundParams.h"
#include "engine/SampleData.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The small dark screen of the sound panel: the selected row's sample with its
// envelope and the handles start, attack, hold and decay (view 0), or its
// spectrum before and after the row's filters with the handles low cut, high
// cut and tone (view 1). Dragging a handle, the wheel, a double-click and a
// small menu set the row's sound parameters.
//
// The view knows neither the processor nor the editor's model: the editor sets
// the row with one attachment per row parameter (made by the editor, they carry
// the host's change gestures) and hands it the row's sample and sound
// settings whenever they change.
class SoundView : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    SoundView();
    ~SoundView() override;

    std::function<void()> onChange; // after any change of a row parameter made here
    // Where the handle menu opens (the editor), none for the desktop.
    juce::Component::SafePointer<juce::Component> menuParent;

    // One parameter of the shown row: the writer the view sets it through, its
    // default and its value text (text for a plain value).
    struct RowParameter
    {
        std::unique_ptr<juce::ParameterAttachment> attachment;
        float defaultValue = 0.0f;
        std::function<juce::String (float)> valueText;
    };
    using RowParameters = std::array<RowParameter, pn::numRowParameters>;

    // A new row (0-11; rows beyond have no sample) and its parameters. Every
    // gesture still open ends on the old parameters first; both caches and the
    // handle state clear, and the settings go back to the defaults until the
    // parameters report their values.
    void setRow (int row, bool pitched, RowParameters parameters);
    int getRow() const noexcept { return row; }
    bool isPitched() const noexcept { return pitched; }
    // Ends open gestures and lets go of the row's parameters.
    void clearRowParameters();

    // The row's sample, kept only as a weak reference and held for the length
    // of one paint or hit test.
    void setSample (const SampleDataPtr& sample);
    // One parameter's plain value, as its attachment reports it (a value that is
    // not finite is ignored). The row's sound settings are gathered from these:
    // the processor's own copy lags while a parameter's listeners run.
    void setParameterValue (pn::RowParam param, float plainValue);
    const RowSoundParams& getParams() const noexcept { return params; }

    // 0 sample view, 1 filter view; ends open gestures, no handle stays active.
    void setViewMode (int mode);
    int getViewMode() const noexcept { return viewMode; }

    //==============================================================================
    // The parameter of the shown row, none when the row has no such parameter.
    RowParameter* findRowParameter (pn::RowParam param);
    // Sets the parameter (snapped to its legal values, notifying the host; inside
    // the open gesture of a drag, else as a gesture of its own), then repaints
    // and reports through onChange (also when the parameter does not exist).
    void setRowParameter (pn::RowParam param, float value);

    float frequencyToX (float frequency) const noexcept;
    float xToFrequency (float x) const noexcept;

    // The sample view's time axis: the start at x0, the right edge w, the played
    // duration D seconds from x0 to w.
    struct Geometry
    {
        bool valid = false;
        float x0 = 0.0f, w = 0.0f, top = 0.0f, bottom = 0.0f;
        double duration = 0.0;
        int frames = 0;

        float timeToX (double seconds) const noexcept { return x0 + (w - x0) * (float) (seconds / duration); }
    };
    Geometry sampleGeometry() const;
    // The handle's point, (0, 0) when it does not exist (handles 0-3 sample view, 4-6 filter view).
    juce::Point<float> handlePosition (int handle) const;
    // The handle of the current view for a press at the point, -1 for none.
    int handleAt (juce::Point<float> point) const;
    // The read-out of a handle, built from the parameters' value texts.
    juce::String handleLabel (int handle) const;

    // The sample view's text: "NO SAMPLE" below 2 frames, else the information
    // line ("ROOT C3  " on a pitched row, the length, "  REV"); empty without a time axis.
    juce::String getInformationLine() const;

    int getHoveredHandle() const noexcept { return hoveredHandle; }
    int getDraggedHandle() const noexcept { return draggedHandle; }
    // The right-click menu of a filter handle (4-6); its items carry their actions.
    juce::PopupMenu buildHandleMenu (int handle);

    //==============================================================================
    // The two caches, built from a buffer: one normalised peak per column over
    // channel 0 and the last channel (at most 1); the spectrum in dB per
    // column, peak at 0 (empty for a rate not above 0 or fewer than 64 frames).
    static std::vector<float> buildPeaks (const juce::AudioBuffer<float>& audio, int columns);
    static std::vector<float> buildSpectrum (const juce::AudioBuffer<float>& audio, double sourceRate, int columns);
    // The caches as the last paint left them, and how often each was built.
    const std::vector<float>& getPeaks() const noexcept { return peaks; }
    const std::vector<float>& getSpectrum() const noexcept { return spectrum; }
    int getPeakBuilds() const noexcept { return peakBuilds; }
    int getSpectrumBuilds() const noexcept { return spectrumBuilds; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

private:
    // The sample held for one paint or hit test, with the buffer it plays.
    struct HeldSample
    {
        SampleDataPtr sample;
        const juce::AudioBuffer<float>* shown = nullptr; // forward or reversed, as it plays
        int frames() const noexcept { return sample != nullptr ? sample->audio.getNumSamples() : 0; }
    };
    HeldSample holdSample() const;
    Geometry geometryOf (const HeldSample&) const;
    juce::String informationLine (const HeldSample&, const Geometry&) const;
    juce::Point<float> handlePosition (int handle, const Geometry&) const;
    int handleAt (juce::Point<float> point, const Geometry&) const;
    bool isHandleActive (int handle) const noexcept;

    float value (pn::RowParam param) const noexcept;
    juce::String valueText (pn::RowParam param) const;
    // Writes without repainting or reporting.
    void writeRowParameter (pn::RowParam param, float value);
    void resetHandle (int handle);
    void beginGestures (int handle);
    void endGestures();
    void dragSampleHandle (float x, const Geometry&);
    void dragFilterHandle (float x, float y);

    void drawSampleView (juce::Graphics&, const HeldSample&);
    void drawFilterView (juce::Graphics&, const HeldSample&);
    void drawReadout (juce::Graphics&, const Geometry&);
    void updatePeaks (const HeldSample&);
    void updateSpectrum (const HeldSample&);
    void updateTooltip();

    int row = 0;
    bool pitched = false;
    int viewMode = 0;
    RowParameters parameters;
    std::array<bool, pn::numRowParameters> gestureOpen {};
    std::weak_ptr<const pn::SampleData> sample;
    RowSoundParams params;

    std::weak_ptr<const pn::SampleData> peakSample;
    bool peakReversed = false;
    int peakWidth = 0;
    std::vector<float> peaks;
    std::weak_ptr<const pn::SampleData> spectrumSample;
    int spectrumWidth = 0;
    std::vector<float> spectrum;
    int peakBuilds = 0, spectrumBuilds = 0;

    int hoveredHandle = -1;
    int draggedHandle = -1;
    int lastGrabbedHandle = -1;
    float grabOffsetX = 0.0f;
    float dragStartY = 0.0f;
    float startResonance = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundView)
};
