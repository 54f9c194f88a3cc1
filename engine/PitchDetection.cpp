#include "engine/PitchDetection.h"

// Placeholder until pitch detection lands.
float detectPitch (const float*, int, double, bool* guessFlag)
{
    if (guessFlag != nullptr)
        *guessFlag = false;
    return -1.0f;
}
