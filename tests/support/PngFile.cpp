/*
 * Saves an image as PNG, deleting any old file first because FileOutputStream appends to an
 * existing file.
 */
#include "PngFile.h"

namespace quillmarsh::testing
{
bool writePngFile (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace quillmarsh::testing
