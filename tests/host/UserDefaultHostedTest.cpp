// A DAW creating a new Quillmarsh instance while the user's default configuration
// exists: the instance starts from it, and a damaged one neither freezes the
// host nor changes anything.

#include "HangWatchdog.h"
#include "HostedPlugin.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

using namespace quillmarsh::testing;

namespace
{
// Builds the path of the user default under the temporary home; each test here writes or replaces
// this file before it loads the plug-in.
juce::File userDefaultIn (const TempHome& home)
{
    return juce::File (home.path()).getChildFile (".config/Kestrune/Quillmarsh/default_config.xml");
}

void writeUserDefault (const TempHome& home, const std::string& bytes)
{
    const auto file = userDefaultIn (home);
    // createDirectory makes any missing parents, so the stream below can create the file.
    file.getParentDirectory().createDirectory();
    // Binary mode writes the bytes exactly as given, keeping the CRLF line endings of the test
    // data.
    std::ofstream (file.getFullPathName().toStdString(), std::ios::binary) << bytes;
}

// Loads a fresh instance inside the watchdog, under the given time limit and with a description of
// the step, and returns whatever the load produced.
std::unique_ptr<HostedPlugin> loadWithin (std::chrono::seconds limit, const std::string& what)
{
    HangWatchdog watchdog;
    std::unique_ptr<HostedPlugin> plugin;
    watchdog.run (limit, what, [&] { plugin = HostedPlugin::load(); });
    return plugin;
}
} // namespace

TEST (HostedUserDefault, ANewInstanceStartsFromTheUserDefaultConfiguration)
{
    TempHome home;
    writeUserDefault (home, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters>\r\n"
                            "  <PARAM id=\"threshold\" value=\"-30\"/>\r\n"
                            "  <PARAM id=\"mix\" value=\"40\"/>\r\n"
                            "  <PARAM id=\"colorTone\" value=\"65\"/>\r\n"
                            "  <PARAM id=\"bypass\" value=\"1\"/>\r\n"
                            "</Parameters>\r\n");

    const auto plugin = loadWithin (std::chrono::seconds (60), "loading the plug-in with a user default");

    EXPECT_EQ (plugin->getText ("threshold"), "-30.0");
    EXPECT_EQ (plugin->getText ("mix"), "40.0");
    EXPECT_EQ (plugin->getText ("colorTone"), "50.0");
    // A stored bypass of 1 reads back as On.
    EXPECT_EQ (plugin->getText ("bypass"), "On");
    // ratio is not in the file, so it keeps its default of 4.0.
    EXPECT_EQ (plugin->getText ("ratio"), "4.0");
}

TEST (HostedUserDefault, ADamagedUserDefaultLeavesTheDefaults)
{
    TempHome home;
    writeUserDefault (home, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters>\r\n"
                            "  <PARAM id=\"mix\" value=\"40\"/>\r\n"
                            "  <?x?>damaged\r\n"
                            "</Parameters>\r\n");

    const auto plugin = loadWithin (std::chrono::seconds (60), "loading the plug-in with a damaged user default");

    // mix stays at 100 even though its entry comes before the damage, so a file that fails to
    // parse is not applied in part.
    EXPECT_EQ (plugin->getText ("mix"), "100.0");
    EXPECT_EQ (plugin->getText ("threshold"), "-15.0");
}

// A host scanning plug-ins or opening a project must not freeze because the
// user-data folder holds something that blocks a reader.
TEST (HostedUserDefault, AFifoNamedLikeTheUserDefaultLeavesTheDefaults)
{
    TempHome home;
    const auto file = userDefaultIn (home);
    file.getParentDirectory().createDirectory();
    // A named pipe at the default's path: opening it for reading waits for a writer, and the test
    // never opens one. A loader that reads it without checking would block. The assert stops the
    // test if the pipe cannot be created.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);

    const auto plugin = loadWithin (std::chrono::seconds (60), "loading the plug-in while default_config.xml is a FIFO");

    EXPECT_EQ (plugin->getText ("mix"), "100.0");
    EXPECT_EQ (plugin->getText ("threshold"), "-15.0");
    EXPECT_EQ (plugin->getText ("bypass"), "Off");
}
