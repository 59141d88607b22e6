#pragma once

// Makeup in dB (0..36) that offsets the average gain reduction the static
// curve would apply to typical programme material: levels from -40 to 0 dB,
// weighted by a bell centred on -16 dB, corrected for the ballistics. Works
// from the settings alone; no signal is measured.
float estimateAutoGainDb (float thresholdDb, float ratio, float kneeDb, float style, float attackMs, float releaseMs);
