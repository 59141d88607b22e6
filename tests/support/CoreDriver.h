#pragma once

// Sets up a CompressorCore for tests that drive it directly, the way the
// processor does (CompressorCore::prepare, then applyBlockSettings per block).

#include "processor/CompressorCore.h"

namespace quillmarsh::testing
{
// Settings in the signal path's own units: mix, drive and warmth 0..1, tone
// -1..1, impact 0..3 (not percent).
using CoreSettings = CompressorCore::BlockSettings;

// A core whose smoothers already sit at the given settings: the settings are
// applied before preparing, so the reset inside prepare snaps to them.
inline void setUpCore (CompressorCore& core, const CoreSettings& s, double sampleRate = 48000.0, int blockSize = 512)
{
    core.sampleRate = sampleRate;
    core.applyBlockSettings (s);
    core.prepare (sampleRate, blockSize);
}
} // namespace quillmarsh::testing
