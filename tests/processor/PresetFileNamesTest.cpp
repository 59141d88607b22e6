/*
 * Checks the two preset file name predicates against fixed cases. isPlainFileName refuses anything
 * that names a path, a home folder, or the current or parent entry, while allowing dots and
 * punctuation inside a name. isWindowsFileName also refuses reserved characters, stream names,
 * device names in any letter case (even with further extensions), trailing dots or spaces, and the
 * empty name.
 */
#include "processor/PresetFileNames.h"

#include <gtest/gtest.h>

namespace
{
TEST (PresetFileNames, PathsAreNotPlainFileNames)
{
    // Relative, absolute, drive-letter and home paths, plus the bare . and .. entries.
    for (const auto* name : { "../x", "a/b", "a\\b", "/abs", "C:\\abs", "~", "~/x", ".", ".." })
        EXPECT_FALSE (isPlainFileName (name)) << name;

    // CON passes here; device names are left to the Windows check.
    for (const auto* name : { "Vox", "a..b", "..Vox", ".hidden", "Vox: Lead *1*", "CON" })
        EXPECT_TRUE (isPlainFileName (name)) << name;
}

// What Windows would store as something other than one ordinary file of that
// name: a stream of another file (":"), a device, or nothing at all.
TEST (PresetFileNames, WindowsRefusesStreamsDevicesAndItsReservedCharacters)
{
    // COM0 and LPT10 are allowed while COM1 and lpt9 are refused, so only a single digit from 1 to
    // 9 after COM or LPT makes a device name.
    const struct
    {
        const char* name;
        bool holds;
    } cases[] {
        { "Vox.qlmpreset", true },
        { "Snare #2 (tight) & loud.qlmpreset", true },
        { "a..b.qlmpreset", true },
        { "CONSOLE.qlmpreset", true },
        { "COM0.qlmpreset", true },
        { "LPT10.qlmpreset", true },
        { "Vox: Lead.qlmpreset", false },
        { "C:x.qlmpreset", false },
        { "a<b.qlmpreset", false },
        { "a>b.qlmpreset", false },
        { "say \"hi\".qlmpreset", false },
        { "a|b.qlmpreset", false },
        { "why?.qlmpreset", false },
        { "*1*.qlmpreset", false },
        { "a/b.qlmpreset", false },
        { "a\\b.qlmpreset", false },
        { "tab\there.qlmpreset", false },
        { "CON.qlmpreset", false },
        { "con.qlmpreset", false },
        { "Nul.qlmpreset", false },
        { "AUX .qlmpreset", false },
        { "PRN.tar.qlmpreset", false },
        { "COM1.qlmpreset", false },
        { "lpt9.qlmpreset", false },
        { "ends with dot.", false },
        { "ends with space ", false },
        { "", false },
    };

    // The name is printed in quotes so that trailing spaces and the empty name are visible in
    // failures.
    for (const auto& c : cases)
        EXPECT_EQ (isWindowsFileName (c.name), c.holds) << '"' << c.name << '"';
}
} // namespace
