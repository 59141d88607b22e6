#include "Snapshots.h"

#include <gtest/gtest.h>

namespace quillmarsh::testing
{
juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (QUILLMARSH_SNAPSHOT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    const bool written = out.openedOk() && png.writeImageToStream (image, out);
    EXPECT_TRUE (written) << "could not save " << file.getFullPathName();
    return file;
}
} // namespace quillmarsh::testing
