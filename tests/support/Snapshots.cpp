/*
 * Saves an image as PNG in the snapshot folder; a failed write counts as a non-fatal test failure,
 * and the file is returned regardless.
 */
#include "Snapshots.h"

#include "PngFile.h"

#include <gtest/gtest.h>

namespace quillmarsh::testing
{
juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File (QUILLMARSH_SNAPSHOT_DIR).getChildFile (name + ".png");
    EXPECT_TRUE (writePngFile (image, file)) << "could not save " << file.getFullPathName();
    return file;
}
} // namespace quillmarsh::testing
