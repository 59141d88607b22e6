#pragma once

#include <juce_core/juce_core.h>

// A user preset's file is named after the name the user typed. These tell
// whether a typed name can become a file name inside the presets folder.

// Not a path: no separator of either system (presets travel between Windows
// and Linux), no home-folder shorthand, not "." or "..".
bool isPlainFileName (const juce::String& name);

// Windows holds the name as one ordinary file: none of the characters it
// refuses or reads as a stream (":"), and not a device name such as "CON" or
// "com1" (which Windows opens as the device, whatever the extension). Such a
// name would be written as nothing, or as a hidden stream of another file,
// while the save reported success.
bool isWindowsFileName (const juce::String& name);
