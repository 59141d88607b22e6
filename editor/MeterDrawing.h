#pragma once

#include <juce_graphics/juce_graphics.h>

// The metering station's drawing: the IN and OUT level meters (-50 to +6 dB),
// the gain-reduction meter (0 to 24 dB, hanging from the top) and the numeric
// readouts above them. Stateless; values beyond a meter's range pin it to its end,
// and one that is not a number draws an empty meter.

// A level meter rising from the bottom, with marks at 0 dB and -12 dB and its
// label under it.
void drawLevelMeter (juce::Graphics&, juce::Rectangle<float> area, float levelDb, const juce::String& label);

// The gain-reduction meter with its scale of 0 to -24 dB; marks the bar has
// reached light up.
void drawGainReductionMeter (juce::Graphics&, juce::Rectangle<float> area, float gainReductionDb);

// A caption and a value in a small glass box; glow thickens the value's text.
void drawMeterReadout (juce::Graphics&, juce::Rectangle<float> box, const juce::String& caption,
                       const juce::String& valueText, juce::Colour valueColour, bool glow);

// The same drawings in two layers, for a window that keeps what does not depend
// on the values in an image: the frames, labels, ticks and readout boxes with
// their captions, and over them the bars, the level meters' marks, the lit or
// unlit gain-reduction marks and the readout values. The first layer followed by
// the second gives the picture of the functions above: the second draws nothing
// that the first draws over.
void drawLevelMeterFrame (juce::Graphics&, juce::Rectangle<float> area, const juce::String& label);
void drawLevelMeterValue (juce::Graphics&, juce::Rectangle<float> area, float levelDb);
void drawGainReductionMeterFrame (juce::Graphics&, juce::Rectangle<float> area);
void drawGainReductionMeterValue (juce::Graphics&, juce::Rectangle<float> area, float gainReductionDb);
void drawMeterReadoutBox (juce::Graphics&, juce::Rectangle<float> box, const juce::String& caption);
void drawMeterReadoutValue (juce::Graphics&, juce::Rectangle<float> box, const juce::String& valueText,
                            juce::Colour valueColour, bool glow);

// Where a readout's value text is drawn inside its box.
juce::Rectangle<float> meterReadoutValueArea (juce::Rectangle<float> box);

// The colour a level is shown in: hotter levels are paler.
juce::Colour levelColour (float levelDb);

// A level with one decimal and its sign ("+3.1", "0.0", "-12.4"), or "-inf" at
// the bottom of the meters' range (and for a value that is not a number). No unit.
juce::String formatDecibels (float valueDb);

// The geometry the meters are drawn with: bar heights, and the pixel rows the
// one-pixel scale marks sit on.
float levelMeterBarHeight (juce::Rectangle<float> area, float levelDb);
float levelMeterMarkRow (juce::Rectangle<float> area, float markDb);
float gainReductionBarHeight (juce::Rectangle<float> area, float gainReductionDb);
float gainReductionMarkRow (juce::Rectangle<float> area, float markDb);

// The gain-reduction scale's marks, in dB of reduction, and where each one's
// text is drawn, right of the meter.
inline constexpr int gainReductionMarksDb[] { 0, 3, 6, 9, 12, 18, 24 };
juce::Rectangle<float> gainReductionMarkTextArea (juce::Rectangle<float> area, int markDb);
