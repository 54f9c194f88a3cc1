#pragma once

#include <array>
#include <cstdint>

// The groove copied from a reference loop.
struct GrooveReference
{
    bool valid = false;
    bool hasSwing = false;
    double swing = 0.5;
    std::array<float, 16> velocityFactor {};
    std::array<double, 16> timing {};
    int32_t bars = 1;
    double tempo = 0.0;
    int32_t onsetCount = 0;
};
