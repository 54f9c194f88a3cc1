#include "engine/FeelRenderer.h"

// Placeholder until the renderer lands.
bool PlaybackEvent::passesChance (int64_t) const noexcept { return chance >= 100; }

void renderPlaybackEvents (const Pattern&, const FeelSettings&, const std::array<bool, pn::numRows>&, PlaybackEvents& out)
{
    out.clear();
}
