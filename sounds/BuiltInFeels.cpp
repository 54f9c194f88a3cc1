/*
 * Serves one fixed table of generator and feel presets by reference, so callers share a single
 * vector and its index is the menu position.
 */
#include "sounds/BuiltInFeels.h"

const std::vector<BuiltInFeel>& builtInFeels()
{
    // Each row fills BuiltInFeel in member order, so moving a field there shifts values here
    // without an error. The first row reads as style 0, 2 bars, swing 58 and accent 60.
    static const std::vector<BuiltInFeel> feels {
        { "2-Step - Classic Shuffle", 0, 1, 58, 50, 50, 50, 35, 20, 60 },
        { "2-Step - Sunday Skip", 0, 1, 60, 40, 65, 75, 40, 25, 65 },
        { "2-Step - Late Night Ghosts", 0, 2, 61, 35, 85, 55, 55, 30, 70 },
        { "2-Step - Sparse Rollers", 0, 1, 57, 20, 30, 35, 25, 15, 55 },
        { "4x4 - Warehouse Garage", 1, 1, 56, 55, 40, 40, 35, 15, 60 },
        { "4x4 - Swung House Garage", 1, 1, 59, 65, 55, 50, 45, 25, 62 },
        { "4x4 - Straight and Tight", 1, 1, 52, 45, 20, 20, 20, 5, 40 },
        { "Speed Garage - Dubplate", 2, 1, 57, 60, 45, 55, 40, 20, 70 },
        { "Speed Garage - Big Room", 2, 2, 56, 75, 40, 45, 60, 15, 75 },
        { "Bassline - Niche Stomp", 3, 1, 58, 55, 35, 40, 35, 15, 68 },
        { "Bassline - Wobble Night", 3, 2, 60, 70, 50, 60, 55, 20, 72 },
        { "Broken - Bruk Groove", 4, 1, 60, 55, 60, 50, 45, 30, 58 },
        { "Broken - Breakbeat Garage", 4, 2, 62, 70, 70, 65, 60, 30, 45 },
    };
    return feels;
}
