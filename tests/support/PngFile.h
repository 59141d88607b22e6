#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quillmarsh::testing
{
// Writes the image to the file as a PNG, making its folder and replacing any
// file of that name; says whether it was written.
bool writePngFile (const juce::Image& image, const juce::File& file);
} // namespace quillmarsh::testing
