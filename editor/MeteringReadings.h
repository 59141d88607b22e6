#pragma once

#include <juce_graphics/juce_graphics.h>

// What the metering station shows for one set of meter values: the three readout
// texts with their colours and glows, the three bar heights and which marks of
// the gain-reduction scale are lit, placed in the editor's coordinates for a
// window of a given height.
//
// The window draws the station's readings from it, and its refresh timer
// compares the readings of one tick with the last tick's to repaint only the
// pixels that differ: most ticks move a bar by a few rows and change a readout
// or two, and repainting the whole station for that would cost several times
// more.
struct MeteringReadings
{
    // The readings for the smoothed meter values (gain reduction in dB, positive
    // for reduction; input and output as linear peaks).
    static MeteringReadings of (float gainReductionDb, float inputLevel, float outputLevel, int windowHeight);

    // Draws what does not depend on the values: the readout boxes with their
    // captions, and the meters' frames, labels and ticks.
    static void drawFrames (juce::Graphics& g, int windowHeight);

    // Draws the readings over the frames: the readout values, the bars, the level
    // meters' marks and the gain-reduction scale's texts. Elements outside the
    // area being repainted are skipped.
    void draw (juce::Graphics& g) const;

    // The areas whose pixels differ between these readings and others of the same
    // window height; empty when both show the same.
    juce::RectangleList<int> areasThatDiffer (const MeteringReadings& other) const;

    struct Readout
    {
        juce::String text;
        juce::Colour colour;
        bool glow = false;

        bool operator== (const Readout& other) const noexcept
        {
            return text == other.text && colour == other.colour && glow == other.glow;
        }
    };

    int windowHeight = 0;
    float inDb = -60.0f, outDb = -60.0f, gainReductionDb = 0.0f;
    Readout in, gainReduction, out;
    // Bar heights as drawn: 0 where no bar is drawn.
    float inBar = 0.0f, gainReductionBar = 0.0f, outBar = 0.0f;
    // One bit per gain-reduction mark (0, 3, 6, 9, 12, 18, 24 dB), set when lit.
    int litMarks = 0;
};
