#pragma once

// One row's sound settings, copied from the row's parameters.
struct RowSoundParams
{
    float tune = 0.0f;
    float start = 0.0f;
    float attackMs = 0.0f;
    float holdMs = 1000.0f;
    float decayMs = 300.0f;
    float lowCutHz = 20.0f;
    float highCutHz = 20000.0f;
    float lowCutRes = 0.0f;
    float highCutRes = 0.0f;
    bool lowCut24 = false;
    bool highCut24 = false;
    float toneFreqHz = 1000.0f;
    float toneGainDb = 0.0f;
    float toneQ = 1.0f;
    float drive = 0.0f;
    float pan = 0.0f;
    float velSens = 1.0f;
    bool reverse = false;
    float glideMs = 0.0f;

    // Magnitude of the row's filter chain at a frequency, from the analog prototypes.
    float getFilterResponseDb (float frequencyHz) const;
};
