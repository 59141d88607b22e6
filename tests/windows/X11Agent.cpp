/*
 * Speaks the agent's line protocol from the Windows side: each public method formats one request
 * line, sends it through request and parses what comes back. request writes the line to standard
 * output and takes the answer from standard input through readLine, and capture then reads raw
 * pixel bytes through readExactly. Both readers share the received buffer, because one ReadFile
 * can return a reply line together with the first pixel bytes. Calls go one at a time, each
 * blocking until its answer arrives.
 */
#include "X11Agent.h"

#ifndef NOMINMAX
    #define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace quillmarsh::testing
{
bool X11Agent::isPresent()
{
    const auto* flag = std::getenv ("QUILLMARSH_X11_AGENT");
    return flag != nullptr && std::strcmp (flag, "1") == 0;
}

// Construction throws unless the environment flag is exactly "1" and standard input is a usable
// handle.
X11Agent::X11Agent() : input (GetStdHandle (STD_INPUT_HANDLE))
{
    if (! isPresent() || input == nullptr || input == INVALID_HANDLE_VALUE)
        throw std::runtime_error ("this program does not run under the X display agent");
}

void X11Agent::moveTo (juce::Point<int> screenPosition)
{
    request ("move " + std::to_string (screenPosition.x) + " " + std::to_string (screenPosition.y));
}

void X11Agent::pressButton()
{
    request ("press");
}

void X11Agent::releaseButton()
{
    request ("release");
}

std::optional<X11Agent::Window> X11Agent::windowAt (juce::Point<int> screenPosition)
{
    const auto reply = request ("window-at " + std::to_string (screenPosition.x) + " "
                                + std::to_string (screenPosition.y));

    // request passes a bare "none" through unchanged, so it is caught here before being parsed as
    // a window.
    if (reply == "none")
        return std::nullopt;

    std::istringstream words (reply);
    Window window;
    int x = 0, y = 0, width = 0, height = 0;

    if (! (words >> window.id >> x >> y >> width >> height))
        throw std::runtime_error ("the X display agent answered \"" + reply + "\"");

    window.screenBounds = { x, y, width, height };
    return window;
}

juce::Image X11Agent::capture (juce::Rectangle<int> screenArea)
{
    const auto reply = request ("capture " + std::to_string (screenArea.getX()) + " "
                                + std::to_string (screenArea.getY()) + " " + std::to_string (screenArea.getWidth())
                                + " " + std::to_string (screenArea.getHeight()));
    // With "ok " stripped, the reply is just the pixel count; std::stoul throws if it is not a
    // number.
    const auto count = static_cast<size_t> (std::stoul (reply));
    const auto width = screenArea.getWidth(), height = screenArea.getHeight();

    // A 4 by 3 area must answer 12; any other count would leave the byte stream misaligned for
    // later replies.
    if (count != static_cast<size_t> (width) * static_cast<size_t> (height))
        throw std::runtime_error ("the X display agent sent " + std::to_string (count) + " pixels");

    std::vector<std::uint32_t> pixels (count);
    // The pixels are read as native 32-bit words, which match the agent's little-endian ARGB on an
    // x86_64 build.
    readExactly (reinterpret_cast<char*> (pixels.data()), count * sizeof (pixels[0]));

    juce::Image image (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixelColour (x, y, juce::Colour (pixels[static_cast<size_t> (y * width + x)]));

    return image;
}

// A request goes out as a line of its own on the standard output, which the
// agent reads; its answer comes back on the standard input.
std::string X11Agent::request (const std::string& line)
{
    // std::endl flushes, so the agent sees the request before this side blocks waiting for the
    // answer.
    std::cout << "x11> " << line << std::endl;
    const auto reply = readLine();

    // "ok X" becomes "X", bare "ok" and "none" pass through, and anything else, such as "error
    // why", throws.
    if (reply.compare (0, 3, "ok ") == 0)
        return reply.substr (3);

    if (reply == "ok" || reply == "none")
        return reply;

    throw std::runtime_error ("the X display agent refused \"" + line + "\": " + reply);
}

std::string X11Agent::readLine()
{
    for (;;)
    {
        if (const auto end = received.find ('\n'); end != std::string::npos)
        {
            auto line = received.substr (0, end);
            received.erase (0, end + 1);
            return line;
        }

        char chunk[4096];
        DWORD got = 0;

        // A failed read or zero bytes means the agent closed the pipe.
        if (! ReadFile (input, chunk, sizeof (chunk), &got, nullptr) || got == 0)
            throw std::runtime_error ("the X display agent has gone");

        received.append (chunk, got);
    }
}

void X11Agent::readExactly (char* destination, size_t size)
{
    // Bytes already buffered after the reply line come first, or the image would start mid-stream.
    const auto fromBuffer = std::min (size, received.size());
    std::memcpy (destination, received.data(), fromBuffer);
    received.erase (0, fromBuffer);
    destination += fromBuffer;
    size -= fromBuffer;

    while (size > 0)
    {
        DWORD got = 0;

        // Each read asks for at most 1 MiB, which keeps the count within a DWORD.
        if (! ReadFile (input, destination, static_cast<DWORD> (std::min<size_t> (size, 1 << 20)), &got, nullptr)
            || got == 0)
            throw std::runtime_error ("the X display agent has gone");

        destination += got;
        size -= got;
    }
}
} // namespace quillmarsh::testing
