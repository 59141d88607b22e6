#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The one way the plug-in reads a state file from disk: a user preset, the user
// default configuration or an imported configuration. Such a path can name
// anything the file system holds, and the read runs on the host's message thread
// (while it scans plug-ins or opens a project, for the user default), so it must
// neither block nor swallow memory:
// - only a regular file is read (symlinks are followed). A FIFO, device, socket
//   or folder is refused, and it is never opened in a way that could block;
// - a file larger than maxStateFileBytes is refused without reading it.

// The plug-in writes state files of about 1 KiB; hand-edited or commented ones
// stay far below this. Anything larger is not one of ours.
inline constexpr juce::int64 maxStateFileBytes = 1024 * 1024;

// The file's text, decoded as JUCE decodes a text file (UTF-8, or UTF-16 with a
// byte-order mark), or nothing when the file is refused or cannot be read.
std::optional<juce::String> readStateFile (const juce::File& file);
