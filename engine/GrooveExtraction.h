#pragma once

#include "engine/GrooveReference.h"

#include <utility>
#include <vector>

// Pairs of (value, weight) sorted by value, ties by weight: the first value at which the running
// weight reaches half of the total, the last value when it never does, 0 for an empty list.
double weightedMedian (std::vector<std::pair<double, double>> pairs);

// Analyses a mono drum loop: fits it to 1, 2, 4 or 8 bars at a tempo near tempoHint, finds its
// onsets and reduces them to swing, sixteen timing offsets and sixteen velocity factors. The loop is
// treated as the cycle it plays as, so a hit on its first sample counts. Short, silent or
// tempo-less input gives an invalid record.
GrooveReference extractGroove (const float* samples, int count, double sampleRate, double tempoHint);
