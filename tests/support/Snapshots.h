#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quillmarsh::testing
{
// Saves an image as "<name>.png" in the build tree's snapshot folder and returns
// the file, so a person can look at what a test rendered or what the screen
// showed. A program that uses it defines QUILLMARSH_SNAPSHOT_DIR.
juce::File saveSnapshot (const juce::Image& image, const juce::String& name);
} // namespace quillmarsh::testing
