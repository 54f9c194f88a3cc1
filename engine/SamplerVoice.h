#pragma once

#include "engine/SampleData.h"

#include <array>
#include <cstdint>

struct SamplerVoice
{
    const pn::SampleData* sample = nullptr;
    double position = 0.0;
    double increment = 1.0;
    double baseIncrement = 1.0;
    float pitch = 0.0f;
    float targetPitch = 0.0f;
    float glideStep = 0.0f;
    float gain = 0.0f;
    int32_t row = 0;
    int32_t delay = 0;
    int32_t fade = -1;
    int32_t stopAt = -1;
    int64_t startTime = 0;
    // The order in which the voices started; outputs add up in this order, so the sum does not
    // depend on which voice of the pool a hit took.
    uint64_t serial = 0;
    bool active = false;
    bool useReversed = false;
    int32_t envPos = 0;
    int32_t attack = 0;
    int32_t hold = -1;
    int32_t decay = 1;
    float panLeft = 1.0f;
    float panRight = 1.0f;
    float drive = 0.0f;
    float driveNorm = 1.0f;
    bool lowCutOn = false;
    bool highCutOn = false;
    bool lowCut24 = false;
    bool highCut24 = false;
    bool toneOn = false;
    float lowCutG = 0.0f, lowCutK = 0.0f, lowCutK2 = 0.0f;
    float highCutG = 0.0f, highCutK = 0.0f, highCutK2 = 0.0f;
    float toneG = 0.0f, toneK = 0.0f, toneM = 0.0f;

    // Stages: 0 low cut, 1 high cut, 2 extra low-cut stage, 3 extra high-cut stage, 4 tone;
    // two states (ic1, ic2) per channel each.
    std::array<std::array<float, 4>, 5> filterState {};
};
