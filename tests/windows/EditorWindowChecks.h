#pragma once

#include "Checks.h"

#include <juce_core/juce_core.h>

namespace quillmarsh::testing
{
// The plug-in's window as a Windows DAW opens it, shown by Wine on the X display
// of the X display agent this program runs under (X11Agent.h): its size, the
// first frame's pixels, the window repainting itself while audio runs, a click
// on the bypass button through the X server, ten open/close cycles while
// audio runs, and a knob held while the host hides or closes the window: every
// change gesture ends and the first click afterwards is a click of its own.
// Pictures of the window go into the snapshot folder. Prints the message
// thread's CPU time with the window open, as a figure, not a check.
void checkEditorWindow (Checks& checks, const juce::File& module, const juce::File& snapshotFolder);
} // namespace quillmarsh::testing
