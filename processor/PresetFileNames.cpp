/*
 * Checks whether a typed preset name can become a file name: not a path, and one ordinary file
 * that Windows would not open as a device.
 */
#include "processor/PresetFileNames.h"

bool isPlainFileName (const juce::String& name)
{
    return ! name.containsAnyOf ("/\\") && ! name.startsWithChar ('~') && name != "." && name != "..";
}

bool isWindowsFileName (const juce::String& name)
{
    if (name.isEmpty() || name.containsAnyOf ("<>:\"/\\|?*") || name.endsWithChar ('.') || name.endsWithChar (' '))
        return false;

    for (const auto character : name)
        if (character < 32)
            return false;

    // "con.txt" and "Com1 .x" are checked as "CON" and "COM1".
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return false;

    // COM1 to COM9 and LPT1 to LPT9 are refused, while COM0 and LPT0 pass.
    const bool numberedDevice = (stem.startsWith ("COM") || stem.startsWith ("LPT")) && stem.length() == 4
                                && juce::CharacterFunctions::isDigit (stem[3]) && stem[3] != '0';
    return ! numberedDevice;
}
