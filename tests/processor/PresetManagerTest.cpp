// The per-user folders, user preset files, state files and the user default, on
// real files in a temporary home folder.

#include "ExpectedParameters.h"
#include "ForeignState.h"
#include "HangWatchdog.h"
#include "StateMutator.h"
#include "TempHome.h"

#include "processor/PluginProcessor.h"
#include "processor/StateFileReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace quillmarsh::testing;

namespace
{
// The name the preset manager is expected to report on a fresh start with no user default, at
// index 0 and not marked as a user preset.
const juce::String initialName { "Default (Clean Studio)" };

// Creates the parent folder first and writes the bytes verbatim in binary mode, so tests control
// exact line endings and can write empty or non-text content.
void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Reads the whole file as raw bytes, keeping CR LF pairs so the save format can be checked byte by
// byte.
std::string readBytes (const juce::File& file)
{
    std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// A state file as a user might write it by hand.
std::string stateText (const std::vector<std::pair<std::string, std::string>>& params,
                       const std::string& root = "Parameters")
{
    // Builds an LF-terminated document with one PARAM per pair. Values are inserted unescaped, so
    // strings such as nan or 1e39 reach the reader as typed.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n";

    for (const auto& [id, value] : params)
        text += "  <PARAM id=\"" + id + "\" value=\"" + value + "\"/>\n";

    return text + "</" + root + ">\n";
}

// Lists every file and folder below folder, recursively, as sorted relative paths. Tests compare
// the list before and after an operation to prove nothing was written.
std::vector<std::string> filesUnder (const juce::File& folder)
{
    std::vector<std::string> names;

    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        names.push_back (f.getRelativePathFrom (folder).toStdString());

    std::sort (names.begin(), names.end());
    return names;
}

// home is declared before processor, so the temporary home is constructed before the processor and
// destroyed after it.
class PresetManagerTest : public ::testing::Test
{
protected:
    TempHome home;
    std::unique_ptr<QuillmarshAudioProcessor> processor = std::make_unique<QuillmarshAudioProcessor>();

    // Direct access to the manager's fields lets tests set and check the current-preset state.
    PresetManager& presets() { return processor->presetManager; }

    juce::File homeFolder() const { return juce::File (home.path()); }
    juce::File userFolder() const { return homeFolder().getChildFile (".config/Kestrune/Quillmarsh"); }
    juce::File presetsFolder() const { return userFolder().getChildFile ("Presets"); }
    juce::File userDefault() const { return userFolder().getChildFile ("default_config.xml"); }

    // Reads the plain, unnormalised value the audio thread sees.
    float value (const juce::String& id) const { return processor->apvts.getRawParameterValue (id)->load(); }

    // Converts the plain value to the 0 to 1 range before setting it, and notifies the host as a
    // user change would.
    void set (const juce::String& id, float plain)
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // Forces a known selection, so a test can prove that a failed operation leaves it untouched.
    void setCurrent (const juce::String& name, int index, bool isUser)
    {
        presets().currentPresetName = name;
        presets().currentPresetIndex = index;
        presets().currentPresetIsUser = isUser;
    }

    void expectCurrent (const juce::String& name, int index, bool isUser)
    {
        EXPECT_EQ (presets().currentPresetName, name);
        EXPECT_EQ (presets().currentPresetIndex, index);
        EXPECT_EQ (presets().currentPresetIsUser, isUser);
    }

    // Names in the manager's list order, which the scan is expected to sort.
    std::vector<std::string> userPresetNames()
    {
        std::vector<std::string> names;

        for (const auto& preset : presets().userPresets)
            names.push_back (preset.name.toStdString());

        return names;
    }
};
} // namespace

// The fixture's processor alone must create the Presets folder and list nine factory presets, with
// no user presets and no user default.
TEST_F (PresetManagerTest, FirstStartCreatesTheFoldersAndStartsOnTheDefaultName)
{
    EXPECT_TRUE (presetsFolder().isDirectory());
    EXPECT_EQ (presets().getUserDataFolder(), userFolder());
    EXPECT_EQ (presets().getPresetsFolder(), presetsFolder());
    EXPECT_TRUE (presets().userPresets.isEmpty());
    EXPECT_EQ (presets().factoryPresets.size(), 9);
    EXPECT_FALSE (presets().hasUserDefault());
    expectCurrent (initialName, 0, false);

    // No preset is applied: the parameters keep the layout's defaults.
    for (const auto& expected : expectedParameters)
        EXPECT_FLOAT_EQ (value (expected.id), expected.defaultValue) << expected.id;
}

TEST_F (PresetManagerTest, ScanListsPresetFilesOnlySortedIgnoringCase)
{
    // Only the extension check ignores case. A file named just .qlmpreset still counts, only the
    // last extension is stripped from a.b, and a name without a dot, a text file, a file in a
    // subfolder and a folder named like a preset are all skipped.
    for (const auto* name : { "b.qlmpreset", "A.qlmpreset", "c.QLMPRESET", ".qlmpreset", "a.b.qlmpreset",
                              "Bass2.qlmpreset", "Bass.qlmpreset", "notes.txt", "qlmpreset", "sub/d.qlmpreset" })
        writeBytes (presetsFolder().getChildFile (name), stateText ({}));

    presetsFolder().getChildFile ("folder.qlmpreset").createDirectory();
    // Scanning is expected to rebuild the list without changing the current selection.
    setCurrent ("Something", 4, true);

    presets().scanUserPresets();

    EXPECT_EQ (userPresetNames(), (std::vector<std::string> { ".qlmpreset", "a.b", "A", "b", "Bass", "Bass2", "c" }));

    for (const auto& preset : presets().userPresets)
    {
        EXPECT_TRUE (preset.isUser);
        // Scanned presets carry only their file; their values stay empty until loaded.
        EXPECT_TRUE (preset.values.empty());
        EXPECT_EQ (preset.file.getParentDirectory(), presetsFolder());
        EXPECT_TRUE (preset.file.existsAsFile());
    }

    // Each file keeps its on-disk casing, such as the upper-case extension, although the listed
    // name drops the extension.
    EXPECT_EQ (presets().userPresets[2].file.getFileName(), "A.qlmpreset");
    EXPECT_EQ (presets().userPresets[6].file.getFileName(), "c.QLMPRESET");
    expectCurrent ("Something", 4, true);
}

TEST_F (PresetManagerTest, SavingTrimsTheNameSelectsThePresetAndRefusesBlankNames)
{
    writeBytes (presetsFolder().getChildFile ("Alpha.qlmpreset"), stateText ({}));
    writeBytes (presetsFolder().getChildFile ("Zulu.qlmpreset"), stateText ({}));
    setCurrent (initialName, 0, false);

    // Empty and white-space-only names fail before any file is written or the selection moves.
    for (const auto* blank : { "", "   ", " \t " })
    {
        EXPECT_FALSE (presets().saveUserPreset (blank));
        EXPECT_EQ (filesUnder (presetsFolder()), (std::vector<std::string> { "Alpha.qlmpreset", "Zulu.qlmpreset" }));
        expectCurrent (initialName, 0, false);
    }

    set ("threshold", -27.0f);
    // The name is trimmed before use. After the save the list holds the new preset, which is
    // selected at its sorted index: 1, between Alpha and Zulu.
    EXPECT_TRUE (presets().saveUserPreset (" Vox "));

    EXPECT_TRUE (presetsFolder().getChildFile ("Vox.qlmpreset").existsAsFile());
    EXPECT_EQ (userPresetNames(), (std::vector<std::string> { "Alpha", "Vox", "Zulu" }));
    expectCurrent ("Vox", 1, true);

    set ("threshold", -3.0f);
    // Loading index 1 restores -27, which shows that the file holds the value from save time.
    presets().loadUserPreset (1);
    EXPECT_FLOAT_EQ (value ("threshold"), -27.0f);
}

TEST_F (PresetManagerTest, SavingUnderAnExistingNameOverwritesIt)
{
    set ("threshold", -20.0f);
    ASSERT_TRUE (presets().saveUserPreset ("Vox"));
    set ("threshold", -30.0f);
    // A second save under the same name replaces the file; the list keeps one entry and the later
    // value wins.
    ASSERT_TRUE (presets().saveUserPreset ("Vox"));

    EXPECT_EQ (userPresetNames(), (std::vector<std::string> { "Vox" }));
    EXPECT_EQ (filesUnder (presetsFolder()), (std::vector<std::string> { "Vox.qlmpreset" }));

    set ("threshold", 0.0f);
    presets().loadUserPreset (0);
    EXPECT_FLOAT_EQ (value ("threshold"), -30.0f);
}

TEST_F (PresetManagerTest, NamesThatWouldLeaveThePresetsFolderWriteNothing)
{
    presetsFolder().getChildFile ("a").createDirectory(); // so that "a/b" could be written
    // A snapshot of the whole home, so a file created anywhere by a refused save shows up.
    const auto before = filesUnder (homeFolder());
    const auto absolute = homeFolder().getChildFile ("escaped").getFullPathName();

    // Parent references with and without surrounding spaces, an absolute path, home-relative
    // names, both slash kinds, and the current and parent entries. Each must fail with no file
    // written, no selection change and no list entry.
    for (const auto& name : { juce::String ("../x"), juce::String (" ../../x "), absolute, juce::String ("~/x"),
                              juce::String ("~"), juce::String ("a/b"), juce::String ("a\\b"), juce::String ("."),
                              juce::String (".."), juce::String ("./x") })
    {
        SCOPED_TRACE (name);
        setCurrent ("Before", 2, false);
        EXPECT_FALSE (presets().saveUserPreset (name));
        EXPECT_EQ (filesUnder (homeFolder()), before);
        expectCurrent ("Before", 2, false);
        EXPECT_TRUE (presets().userPresets.isEmpty());
    }
}

TEST_F (PresetManagerTest, OtherNamesAreKeptAsTyped)
{
    // These names pass isPlainFileName, including characters Windows refuses, and must be kept
    // unchanged in the file name. The last one is given as UTF-8 bytes and converted with
    // fromUTF8.
    const std::vector<std::string> names { "Vox: Lead *1*", "a..b", "..Vox", ".hidden", "Snare #2 (tight) & <loud>",
                                           "R\xc3\xa9glage" };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        const auto typed = juce::String::fromUTF8 (name.c_str());
        ASSERT_TRUE (presets().saveUserPreset (typed));
        EXPECT_TRUE (presetsFolder().getChildFile (typed + ".qlmpreset").existsAsFile());
        EXPECT_EQ (presets().currentPresetName, typed);
        ASSERT_TRUE (juce::isPositiveAndBelow (presets().currentPresetIndex, presets().userPresets.size()));
        // Each save selects its preset at the index where it now sorts.
        EXPECT_EQ (presets().userPresets[presets().currentPresetIndex].name, typed);
    }

    // Every save added a distinct entry, so names that differ only by dots are not merged.
    EXPECT_EQ (presets().userPresets.size(), static_cast<int> (names.size()));
}

TEST_F (PresetManagerTest, LoadingByIndexOutsideTheListsChangesNothing)
{
    ASSERT_TRUE (presets().saveUserPreset ("One"));
    set ("mix", 40.0f);
    setCurrent ("Before", 0, true);

    // -1, one past the single user preset, and far beyond; for factory presets, 9 is one past the
    // nine.
    for (const auto index : { -1, 1, 100 })
        EXPECT_FALSE (presets().loadUserPreset (index)) << index;

    // loadFactoryPreset's result is not checked, so its effect is judged only by the unchanged mix
    // and selection.
    for (const auto index : { -1, 9, 100 })
        presets().loadFactoryPreset (index);

    EXPECT_FLOAT_EQ (value ("mix"), 40.0f);
    expectCurrent ("Before", 0, true);
}

TEST_F (PresetManagerTest, AUserPresetWhoseFileVanishedChangesNothing)
{
    set ("mix", 60.0f);
    ASSERT_TRUE (presets().saveUserPreset ("Gone"));
    ASSERT_TRUE (presetsFolder().getChildFile ("Gone.qlmpreset").deleteFile());
    set ("mix", 40.0f);
    setCurrent ("Before", 3, false);

    // The entry stays listed after its file is deleted. Loading it must fail without touching the
    // parameters or the selection, and without dropping the entry.
    EXPECT_FALSE (presets().loadUserPreset (0));

    EXPECT_FLOAT_EQ (value ("mix"), 40.0f);
    expectCurrent ("Before", 3, false);
    EXPECT_EQ (userPresetNames(), (std::vector<std::string> { "Gone" }));
}

TEST_F (PresetManagerTest, LoadStateFromFileAppliesTheFileAsThePlugInReadsIt)
{
    // Each case gives the file bytes, the expected result and the plain values expected
    // afterwards. The root name matches in any case. A missing value gives mix its 100 % default,
    // and an out-of-range value clamps. NaN or a value too big for a float leaves mix alone while
    // the rest of the file still applies.
    struct Case
    {
        const char* what;
        std::string bytes;
        bool loads;
        float mix, bypass, threshold;
    };

    // Before each case: mix 40 %, bypass off, threshold -15 dB.
    const std::vector<Case> cases {
        { "root in capitals", stateText ({ { "mix", "70" }, { "threshold", "-9" } }, "PARAMETERS"), true, 70.0f, 0.0f, -9.0f },
        { "other root", stateText ({ { "mix", "70" } }, "Preset"), false, 40.0f, 0.0f, -15.0f },
        { "no mix element", stateText ({ { "threshold", "-9" } }), true, 40.0f, 0.0f, -9.0f },
        { "mix without value", "<Parameters><PARAM id=\"mix\"/></Parameters>", true, 100.0f, 0.0f, -15.0f },
        { "mix above its range", stateText ({ { "mix", "500" } }), true, 100.0f, 0.0f, -15.0f },
        { "bypass on", stateText ({ { "bypass", "1" } }), true, 40.0f, 1.0f, -15.0f },
        { "mix not a number", stateText ({ { "mix", "nan" }, { "threshold", "-9" } }), true, 40.0f, 0.0f, -9.0f },
        { "mix infinite as a float", stateText ({ { "mix", "1e39" } }), true, 40.0f, 0.0f, -15.0f },
        { "not XML", "threshold = -9\n", false, 40.0f, 0.0f, -15.0f },
        { "empty", "", false, 40.0f, 0.0f, -15.0f },
        { "instruction then text in the root",
          "<Parameters><PARAM id=\"mix\" value=\"70\"/><?x?>text</Parameters>", false, 40.0f, 0.0f, -15.0f },
    };

    // The watchdog bounds each load at 10 s, so a parser that loops or blocks fails the test
    // instead of hanging the run.
    HangWatchdog watchdog;
    const auto file = homeFolder().getChildFile ("elsewhere/state.qlmpreset");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set ("mix", 40.0f);
        set ("bypass", 0.0f);
        set ("threshold", -15.0f);
        setCurrent ("Before", 5, true);
        writeBytes (file, c.bytes);

        bool loaded = false;
        watchdog.run (std::chrono::seconds (10), std::string ("loadStateFromFile: ") + c.what,
                      [&] { loaded = presets().loadStateFromFile (file); });

        EXPECT_EQ (loaded, c.loads);
        EXPECT_FLOAT_EQ (value ("mix"), c.mix);
        EXPECT_FLOAT_EQ (value ("bypass"), c.bypass);
        EXPECT_FLOAT_EQ (value ("threshold"), c.threshold);
        // Whether or not the file loaded, loading a state file never changes the selection.
        expectCurrent ("Before", 5, true);
    }
}

TEST_F (PresetManagerTest, LoadStateFromFileRefusesMissingFilesAndFolders)
{
    set ("mix", 40.0f);

    // A default-constructed File, a missing path and a folder are all refused without changing
    // mix.
    EXPECT_FALSE (presets().loadStateFromFile (juce::File()));
    EXPECT_FALSE (presets().loadStateFromFile (homeFolder().getChildFile ("missing.qlmpreset")));
    EXPECT_FALSE (presets().loadStateFromFile (presetsFolder()));
    EXPECT_FLOAT_EQ (value ("mix"), 40.0f);
}

TEST_F (PresetManagerTest, SavedFileIsUtf8XmlWithCrLfLinesAndAllTwentyParameters)
{
    set ("threshold", -21.5f);
    set ("bypass", 1.0f);
    set ("chartEnable", 0.0f);
    const auto file = homeFolder().getChildFile ("export/state.qlmpreset");
    file.getParentDirectory().createDirectory();

    ASSERT_TRUE (presets().saveStateToFile (file));
    const auto bytes = readBytes (file);

    // Expected layout: the declaration, a blank line, the root, then PARAM lines, every line
    // ending in CR LF.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters>\r\n";
    ASSERT_EQ (bytes.substr (0, head.size()), head);
    const std::string tail = "</Parameters>\r\n";
    ASSERT_GE (bytes.size(), tail.size());
    EXPECT_EQ (bytes.substr (bytes.size() - tail.size()), tail);

    std::vector<std::string> lines;
    size_t start = 0;

    // Splits on LF, requiring each line to end in CR; the stored line excludes the CR.
    for (auto end = bytes.find ('\n'); end != std::string::npos; end = bytes.find ('\n', start))
    {
        // Guards bytes[end - 1]: a bare LF straight after the previous one has no CR of its own to
        // check.
        ASSERT_GT (end, start);
        EXPECT_EQ (bytes[end - 1], '\r') << "line " << lines.size() + 1 << " does not end in CR LF";
        lines.push_back (bytes.substr (start, end - 1 - start));
        start = end + 1;
    }

    // The file must end exactly after the last LF, with no unterminated text.
    EXPECT_EQ (start, bytes.size());
    // Declaration and blank line, the root, 20 PARAM lines and the closing root.
    ASSERT_EQ (lines.size(), 2u + 1u + 20u + 1u);

    // One PARAM per parameter, indented by two spaces, holding the parameter's
    // plain value; their order is the tree's and carries no meaning.
    std::map<std::string, double> written;
    const std::string prefix = "  <PARAM id=\"";
    const std::string middle = "\" value=\"";
    const std::string suffix = "\"/>";

    // Splits each PARAM line into id and number using the fixed prefix, separator and suffix;
    // emplace fails if an id is written twice.
    for (size_t i = 3; i < 3 + expectedParameters.size(); ++i)
    {
        const auto& line = lines[i];
        SCOPED_TRACE (line);
        ASSERT_EQ (line.substr (0, prefix.size()), prefix);
        ASSERT_GE (line.size(), prefix.size() + suffix.size());
        ASSERT_EQ (line.substr (line.size() - suffix.size()), suffix);
        const auto at = line.find (middle);
        ASSERT_NE (at, std::string::npos);
        const auto id = line.substr (prefix.size(), at - prefix.size());
        // The number is the text between the separator and the suffix, so value="-21.5"/> gives
        // -21.5.
        const auto number = line.substr (at + middle.size(), line.size() - suffix.size() - at - middle.size());
        EXPECT_TRUE (written.emplace (id, std::stod (number)).second) << "twice: " << id;
    }

    ASSERT_EQ (written.size(), expectedParameters.size());

    for (const auto& p : expectedParameters)
    {
        ASSERT_EQ (written.count (p.id), 1u) << p.id;
        EXPECT_FLOAT_EQ (static_cast<float> (written[p.id]), value (p.id)) << p.id;
    }

    EXPECT_DOUBLE_EQ (written["threshold"], -21.5);
    EXPECT_DOUBLE_EQ (written["bypass"], 1.0);
    EXPECT_DOUBLE_EQ (written["chartEnable"], 0.0);
    // mix was never set, so its saved value is the 100 % default.
    EXPECT_DOUBLE_EQ (written["mix"], 100.0);
}

TEST_F (PresetManagerTest, AStateFileRestoresEveryParameter)
{
    // A legal value away from the default for every parameter.
    std::vector<std::pair<std::string, float>> chosen;

    // Switches are flipped. A ranged parameter gets start + 37 % of its range, snapped to the
    // interval; a 0 to 100 range with interval 1 gives 37.
    for (const auto& p : expectedParameters)
        chosen.emplace_back (p.id, p.isSwitch ? 1.0f - p.defaultValue
                                              : p.start + p.interval * std::round ((p.end - p.start) * 0.37f / p.interval));

    for (const auto& [id, plain] : chosen)
        set (id, plain);

    const auto file = homeFolder().getChildFile ("round-trip.qlmpreset");
    ASSERT_TRUE (presets().saveStateToFile (file));

    for (const auto& p : expectedParameters)
        set (p.id, p.defaultValue);

    ASSERT_TRUE (presets().loadStateFromFile (file));

    // The tolerance is 1e-4 relative, or 1e-4 absolute for values below 1 in size, to absorb the
    // float round trip through text.
    for (const auto& [id, plain] : chosen)
        EXPECT_NEAR (value (id), plain, 1.0e-4f * std::max (1.0f, std::abs (plain))) << id;
}

TEST_F (PresetManagerTest, ANewProcessorStartsFromTheUserDefault)
{
    writeBytes (userDefault(), stateText ({ { "threshold", "-30" }, { "mix", "40" }, { "colorTone", "65" } }));

    // Destroying the old processor first leaves the new constructor as the only reader of the user
    // default.
    processor.reset();
    processor = std::make_unique<QuillmarshAudioProcessor>();

    EXPECT_FLOAT_EQ (value ("threshold"), -30.0f);
    EXPECT_FLOAT_EQ (value ("mix"), 40.0f);
    // A saved 65 reads back as 50, the value clamped to the parameter's range.
    EXPECT_FLOAT_EQ (value ("colorTone"), 50.0f);
    EXPECT_FLOAT_EQ (value ("ratio"), 4.0f); // absent: the layout's default
    // Starting from the user default selects the name User Default with index -1, which is not a
    // list entry.
    expectCurrent ("User Default", -1, false);
}

TEST_F (PresetManagerTest, LoadingTheUserDefaultKeepsTheUserFlag)
{
    writeBytes (userDefault(), stateText ({ { "mix", "25" } }));

    // Loading the user default replaces the name and index but keeps whichever user flag was set;
    // both flag values are checked.
    for (const auto isUser : { true, false })
    {
        set ("mix", 40.0f);
        setCurrent ("Before", 2, isUser);
        EXPECT_TRUE (presets().hasUserDefault());
        EXPECT_TRUE (presets().loadUserDefaultIfPresent());
        EXPECT_FLOAT_EQ (value ("mix"), 25.0f);
        expectCurrent ("User Default", -1, isUser);
    }
}

TEST_F (PresetManagerTest, AFolderNamedLikeTheUserDefaultIsNoUserDefault)
{
    userDefault().createDirectory();
    setCurrent ("Before", 2, false);

    // A user default must be a regular file, so a folder at that path is ignored and nothing
    // changes.
    EXPECT_FALSE (presets().hasUserDefault());
    EXPECT_FALSE (presets().loadUserDefaultIfPresent());
    expectCurrent ("Before", 2, false);
}

TEST_F (PresetManagerTest, ADamagedUserDefaultNeitherHangsNorChangesTheNewProcessor)
{
    // Unclosed processing instructions, an instruction and stray text inside the root, a
    // self-referencing entity, a truncated character reference, 200 000 '<' characters, and
    // unterminated UTF-16. With each one, construction must finish and leave the initial name and
    // defaults.
    const std::vector<std::string> damaged {
        "<?\?><S><?\?>>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters>\r\n  <PARAM id=\"mix\" value=\"40\"/>\r\n"
        "  <?x?>oops\r\n</Parameters>\r\n",
        "<!DOCTYPE Parameters [<!ENTITY e \"<a>&e;</a>\">]><Parameters>&e;</Parameters>",
        "<Parameters><PARAM id=\"mix\" value=\"&#x4",
        std::string (200000, '<'),
        std::string ("\xff\xfe<\0P\0", 6), // UTF-16, never closed
    };

    HangWatchdog watchdog;

    for (const auto& bytes : damaged)
    {
        writeBytes (userDefault(), bytes);
        processor.reset();
        watchdog.run (std::chrono::seconds (10), "constructing a processor with this default_config.xml: " + printableBytes (bytes, 200),
                      [&] { processor = std::make_unique<QuillmarshAudioProcessor>(); });

        expectCurrent (initialName, 0, false);
        // 100 % is mix's layout default, so none of the damaged files applied a value.
        EXPECT_FLOAT_EQ (value ("mix"), 100.0f);
    }
}

// State files come from anywhere on disk: a preset folder can hold a FIFO, the
// import chooser can pick a device or a huge file. Only regular files up to the
// size limit are read; anything else fails promptly and changes nothing.

namespace
{
// Creates a named pipe with owner read and write only. An ASSERT in a void helper returns from the
// helper, not from the calling test.
void makeFifo (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0) << file.getFullPathName();
}

// A state file setting mix to 70 %, padded with white space to exactly the given size.
std::string stateFileOfSize (size_t size)
{
    // mix is set to 70 so that a successful load is visible; size must be at least the head and
    // tail lengths together.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters>\r\n"
                             "  <PARAM id=\"mix\" value=\"70\"/>\r\n";
    const std::string tail = "</Parameters>\r\n";
    return head + std::string (size - head.size() - tail.size(), ' ') + tail;
}
} // namespace

TEST_F (PresetManagerTest, AFifoNamedLikeTheUserDefaultLeavesTheNewProcessorOnItsDefaults)
{
    makeFifo (userDefault());
    HangWatchdog watchdog;
    processor.reset();

    // Opening a FIFO for reading waits for a writer that never comes.
    watchdog.run (std::chrono::seconds (10), "constructing a processor while default_config.xml is a FIFO",
                  [&] { processor = std::make_unique<QuillmarshAudioProcessor>(); });

    expectCurrent (initialName, 0, false);

    for (const auto& expected : expectedParameters)
        EXPECT_FLOAT_EQ (value (expected.id), expected.defaultValue) << expected.id;

    set ("mix", 40.0f);
    bool loaded = true;
    watchdog.run (std::chrono::seconds (10), "loadUserDefaultIfPresent with a FIFO",
                  [&] { loaded = presets().loadUserDefaultIfPresent(); });
    // An explicit load of the same FIFO returns false promptly and changes nothing.
    EXPECT_FALSE (loaded);
    EXPECT_FLOAT_EQ (value ("mix"), 40.0f);
    expectCurrent (initialName, 0, false);
}

TEST_F (PresetManagerTest, AUserPresetThatIsAFifoFailsToLoadWithoutBlocking)
{
    set ("mix", 60.0f);
    ASSERT_TRUE (presets().saveUserPreset ("Real"));
    makeFifo (presetsFolder().getChildFile ("Pipe.qlmpreset"));
    // The rescan lists the pipe; Pipe sorts before Real, so index 0 is the FIFO.
    presets().scanUserPresets();
    ASSERT_EQ (userPresetNames(), (std::vector<std::string> { "Pipe", "Real" }));

    set ("mix", 40.0f);
    setCurrent ("Before", 3, false);
    HangWatchdog watchdog;
    watchdog.run (std::chrono::seconds (10), "loading a user preset that is a FIFO", [&] { presets().loadUserPreset (0); });

    EXPECT_FLOAT_EQ (value ("mix"), 40.0f);
    expectCurrent ("Before", 3, false);

    // The real preset still loads afterwards and becomes the selection.
    presets().loadUserPreset (1);
    EXPECT_FLOAT_EQ (value ("mix"), 60.0f);
    expectCurrent ("Real", 1, true);
}

TEST_F (PresetManagerTest, OnlyRegularFilesWithinTheSizeLimitAreRead)
{
    const auto folder = homeFolder().getChildFile ("import");
    folder.createDirectory();
    // A file of exactly maxStateFileBytes must load, and one byte more must not.
    const auto limit = static_cast<size_t> (maxStateFileBytes);

    writeBytes (folder.getChildFile ("at-limit.qlmpreset"), stateFileOfSize (limit));
    writeBytes (folder.getChildFile ("over-limit.qlmpreset"), stateFileOfSize (limit + 1));

    // Sparse: claims 3 GiB, costs no disk, and must not be read.
    writeBytes (folder.getChildFile ("huge.qlmpreset"), stateFileOfSize (1000));
    // 3ull << 30 is 3 x 2^30 = 3 221 225 472 bytes, far over the limit.
    std::filesystem::resize_file (folder.getChildFile ("huge.qlmpreset").getFullPathName().toStdString(), 3ull << 30);

    makeFifo (folder.getChildFile ("pipe.qlmpreset"));
    // Relative link targets resolve inside folder; the link to the regular file must load and the
    // link to the pipe must not.
    std::filesystem::create_symlink ("pipe.qlmpreset", folder.getChildFile ("link-to-pipe.qlmpreset").getFullPathName().toStdString());
    std::filesystem::create_symlink ("at-limit.qlmpreset", folder.getChildFile ("link-to-file.qlmpreset").getFullPathName().toStdString());

    const struct
    {
        juce::File file;
        bool loads;
    } cases[] {
        { folder.getChildFile ("at-limit.qlmpreset"), true },
        { folder.getChildFile ("link-to-file.qlmpreset"), true },
        { folder.getChildFile ("over-limit.qlmpreset"), false },
        { folder.getChildFile ("huge.qlmpreset"), false },
        { folder.getChildFile ("pipe.qlmpreset"), false },
        { folder.getChildFile ("link-to-pipe.qlmpreset"), false },
        { juce::File ("/dev/zero"), false }, // endless
        { juce::File ("/dev/null"), false },
    };

    HangWatchdog watchdog;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName());
        set ("mix", 40.0f);
        setCurrent ("Before", 5, true);

        // loaded starts as the opposite of the expected result, so a load that never ran cannot
        // pass.
        bool loaded = ! c.loads;
        watchdog.run (std::chrono::seconds (10), "loadStateFromFile " + c.file.getFullPathName().toStdString(),
                      [&] { loaded = presets().loadStateFromFile (c.file); });

        EXPECT_EQ (loaded, c.loads);
        // Success shows as the file's mix of 70, and failure leaves the 40 set before.
        EXPECT_FLOAT_EQ (value ("mix"), c.loads ? 70.0f : 40.0f);
        expectCurrent ("Before", 5, true);
    }
}

// Whichever reader takes a state holding content the plug-in does not know (the
// host's state block, a preset or imported file, the user default), its known
// values apply and nothing else is kept: the user preset, user default and
// export saved afterwards are as small as ever, and the preset loads back.
TEST_F (PresetManagerTest, WhatIsSavedAfterAForeignStateLoadsBack)
{
    const auto foreignFile = homeFolder().getChildFile ("elsewhere/foreign.xml");
    writeBytes (foreignFile, foreignStateText (900 * 1024));
    // The file readers must accept the foreign file, so it is checked against maxStateFileBytes.
    ASSERT_LE (foreignFile.getSize(), maxStateFileBytes);

    struct Reader
    {
        const char* what;
        std::function<bool()> read;
    };

    // Three entry points for the same foreign content: the host's binary state, an imported file
    // and the user default.
    const Reader readers[] {
        { "host state",
          [this]
          {
              const auto text = foreignStateText (2 * 1024 * 1024);
              juce::MemoryOutputStream block;
              // The block is a fixed leading int, the text length, then the text and a zero byte.
              // setStateInformation returns nothing, so this reader reports true and the values
              // checked afterwards show whether it worked.
              block.writeInt (0x21324356);
              block.writeInt (static_cast<int> (text.size()));
              block.write (text.data(), text.size());
              block.writeByte (0);
              processor->setStateInformation (block.getData(), static_cast<int> (block.getDataSize()));
              return true;
          } },
        { "state file", [&] { return presets().loadStateFromFile (foreignFile); } },
        { "user default",
          [&]
          {
              // Copies the same foreign bytes to the user default path before loading it.
              writeBytes (userDefault(), readBytes (foreignFile));
              return presets().loadUserDefaultIfPresent();
          } },
    };

    for (const auto& reader : readers)
    {
        SCOPED_TRACE (reader.what);
        // threshold and ratio are reset so the foreign values show; mix is set to 55 to show the
        // foreign state leaves it alone.
        set ("threshold", -15.0f);
        set ("ratio", 4.0f);
        set ("mix", 55.0f);

        ASSERT_TRUE (reader.read());
        EXPECT_FLOAT_EQ (value ("threshold"), foreignThreshold);
        EXPECT_FLOAT_EQ (value ("ratio"), foreignRatio);
        EXPECT_FLOAT_EQ (value ("mix"), 55.0f);

        // Saves to all three destinations. Each must stay under 2 KiB and hold only parameters, so
        // no foreign content was carried along.
        ASSERT_TRUE (presets().saveUserPreset ("After"));
        const auto exported = homeFolder().getChildFile ("elsewhere/exported.xml");
        ASSERT_TRUE (presets().saveStateToFile (exported));
        ASSERT_TRUE (presets().saveStateToFile (userDefault()));

        for (const auto& saved : { presetsFolder().getChildFile ("After.qlmpreset"), exported, userDefault() })
        {
            SCOPED_TRACE (saved.getFileName());
            EXPECT_LT (saved.getSize(), 2048);
            EXPECT_TRUE (holdsOnlyTheParameters (saved.loadFileAsString()));
        }

        set ("threshold", -15.0f);
        set ("ratio", 4.0f);
        // Loading the current index proves the saved preset reads back; After is the only user
        // preset, hence index 0.
        EXPECT_TRUE (presets().loadUserPreset (presets().currentPresetIndex));
        EXPECT_FLOAT_EQ (value ("threshold"), foreignThreshold);
        EXPECT_FLOAT_EQ (value ("ratio"), foreignRatio);
        expectCurrent ("After", 0, true);
    }
}
