// The preset display's menu, its save dialog and its file choosers, on the real
// editor with real files in a temporary home: what the menu lists, what every
// result does, and that nothing outlives the window it came from.

#include "EditorFixture.h"
#include "EditorTestSupport.h"
#include "X11Input.h"

#include <algorithm>
#include <functional>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using namespace quillmarsh::testing;

// Tests expect the current preset to carry this name on a freshly opened editor, after deleting
// the current user preset and after choosing "Reset to Factory Default".
const juce::String defaultName { "Default (Clean Studio)" };

// Listed in factory order, so entry i is factoryPresets[i] and menu id 100 + i.
// expectedFactoryMenu builds the whole sub-menu from this vector, so its order and its count of
// nine must match the presets the plug-in defines.
const std::vector<std::string> factoryNames { "Default (Clean Studio)", "Opto Vocal Leveler", "Punchy Drum Bus",
                                              "Master Glue (Hybrid)",   "Snare Smash & Crack", "Warm Tube Bass",
                                              "Acoustic Guitar Polish", "Brickwall Limiter",  "Analog Saturator" };
// The threshold each factory preset sets, in dB.
const std::vector<float> factoryThresholds { -18.0f, -22.0f, -16.0f, -10.0f, -20.0f, -18.0f, -15.0f, -24.0f, -12.0f };

// One line of a menu as the user sees it.
struct MenuEntry
{
    // The id the menu returns when this line is chosen. The helpers below leave it at zero for
    // sub-menu headers and separators.
    int id = 0;
    std::string text;
    bool enabled = true;
    bool ticked = false;
    // Only whether a sub-menu hangs here is compared. Its own items are read separately through
    // subMenuEntries.
    bool subMenu = false;
    bool separator = false;

    // Every field takes part, so EXPECT_EQ on two vectors of entries fails on any difference in
    // id, text, enabled state, tick or kind.
    bool operator== (const MenuEntry& other) const
    {
        return id == other.id && text == other.text && enabled == other.enabled && ticked == other.ticked
               && subMenu == other.subMenu && separator == other.separator;
    }
};

// gtest finds this printer by argument-dependent lookup in the same namespace and uses it when a
// comparison of entries fails, so a failure shows readable menu lines. A separator prints as a
// dash rule alone, since its other fields never vary.
void PrintTo (const MenuEntry& e, std::ostream* os)
{
    if (e.separator)
    {
        *os << "----";
        return;
    }

    *os << e.id << " \"" << e.text << "\"" << (e.subMenu ? " >" : "") << (e.enabled ? "" : " disabled")
        << (e.ticked ? " ticked" : "");
}

// An ordinary choosable line. It is enabled and unticked unless told otherwise, which is what most
// lines of the menu are.
MenuEntry item (int id, const std::string& text, bool enabled = true, bool ticked = false)
{
    return { id, text, enabled, ticked, false, false };
}

// Sub-menu headers and separators are built with id 0, enabled and unticked, so only their text
// and kind can tell them apart.
MenuEntry subMenu (const std::string& text) { return { 0, text, true, false, true, false }; }
MenuEntry separator() { return { 0, "", true, false, false, true }; }

// Reads the top level of the menu only: with the iterator's default it does not descend, so a
// sub-menu appears as a single entry with its flag set.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;

    // next() advances before each read and returns false past the last item, so the body sees
    // every item once.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        entries.push_back ({ i.itemID, i.text.toStdString(), i.isEnabled, i.isTicked, i.subMenu != nullptr,
                             i.isSeparator });
    }

    return entries;
}

// Finds the first top-level item that both has this text and opens a sub-menu, and returns that
// sub-menu's own top-level lines.
std::vector<MenuEntry> subMenuEntries (const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == name && it.getItem().subMenu != nullptr)
            return entriesOf (*it.getItem().subMenu);

    // A missing sub-menu records a non-fatal failure and returns an empty list, so the caller's
    // EXPECT_EQ fails as well instead of the test stopping here.
    ADD_FAILURE() << "no sub-menu " << name;
    return {};
}

// Ids 1 to 7 are the actions that choose() passes to handlePresetMenuResult. The two flags are the
// only states that vary in these tests. For example, a fresh editor on the first factory preset
// with no user default file expects (false, false).
std::vector<MenuEntry> expectedMainMenu (bool deleteEnabled, bool loadDefaultEnabled)
{
    return { subMenu ("Factory Presets"),
             subMenu ("User Presets"),
             separator(),
             item (1, "Save Current Settings as New Preset..."),
             item (2, "Delete Current User Preset", deleteEnabled),
             separator(),
             item (3, "Save as User Default Configuration"),
             item (4, "Load User Default Configuration", loadDefaultEnabled),
             item (5, "Reset to Factory Default"),
             separator(),
             item (6, "Export Configuration File (.qlmpreset)..."),
             item (7, "Import Configuration File (.qlmpreset)...") };
}

// Ids run from 100 upward in factory order. Passing -1 ticks nothing, because no index equals it.
// For example, 2 ticks id 102, "Punchy Drum Bus".
std::vector<MenuEntry> expectedFactoryMenu (int tickedIndex)
{
    std::vector<MenuEntry> entries;

    for (int i = 0; i < static_cast<int> (factoryNames.size()); ++i)
        entries.push_back (item (100 + i, factoryNames[static_cast<size_t> (i)], true, i == tickedIndex));

    return entries;
}

// A state file as the plug-in writes it, with the parameters given.
std::string stateText (const std::vector<std::pair<std::string, std::string>>& params)
{
    // The root is Parameters, with one PARAM element per pair carrying id and value attributes. An
    // empty list gives a root with no children, used where only the file's presence in the folder
    // matters.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters>\n";

    for (const auto& [id, value] : params)
        text += "  <PARAM id=\"" + id + "\" value=\"" + value + "\"/>\n";

    return text + "</Parameters>\n";
}

// The parent folder is created first, so a file can go into a folder that does not exist yet, such
// as exports/mix.qlmpreset. Any existing file is truncated and the bytes are written exactly as
// given.
void writeText (const juce::File& file, const std::string& text)
{
    file.getParentDirectory().createDirectory();
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out << text;
}

// Every file and folder below a folder, as relative paths, sorted.
std::vector<std::string> everythingUnder (const juce::File& folder)
{
    // Collects every path below the folder, both files and folders, without following symlinks. It
    // is used to prove that an action wrote, moved or removed nothing, by comparing the result
    // before and after.
    std::vector<std::string> names;

    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        names.push_back (f.getRelativePathFrom (folder).toStdString());

    // The search gives no fixed order. Sorting makes two listings of the same tree compare equal.
    std::sort (names.begin(), names.end());
    return names;
}

// Searches depth-first: each child is tested before its own children, so the first match in child
// order wins. A null predicate accepts any component of the type.
template <typename ComponentType>
ComponentType* findChild (juce::Component& parent, const std::function<bool (ComponentType&)>& matches = nullptr)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* c = dynamic_cast<ComponentType*> (child))
            if (matches == nullptr || matches (*c))
                return c;

        // The search descends into every child, including those of other types, because the wanted
        // component may sit inside a container.
        if (auto* found = findChild<ComponentType> (*child, matches))
            return found;
    }

    return nullptr;
}

// Counts everything JUCE's manager holds as modal: menus, dialogs and choosers alike. The tests
// expect zero once all of them are closed.
int modalComponentCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

class PresetMenuTest : public EditorFixture
{
protected:
    PresetMenuTest()
    {
        // The menu and the dialogs are top-level windows; without a window
        // manager some of JUCE's requests about them fail, which a host ignores.
        keepGoingOnXErrors();
        // The editor exists only once this returns, so the chooser setting below has to come after
        // it.
        openEditor();
        // JUCE's own chooser, the same on every machine (the platform's would
        // run a separate program).
        editor->useNativeFileChoosers = false;
    }

    ~PresetMenuTest() override
    {
        // Whatever a test left open goes with the window; its completions find
        // nothing to do.
        editor.reset();
        // Runs the completions queued by whatever closed along with the editor. C++ runs this body
        // before the base fixture's destructor, so they run while the fixture's objects still
        // exist.
        deliverPendingMessages();
    }

    PresetManager& presets() { return processor->presetManager; }

    juce::File homeFolder() const { return juce::File (home.path()); }
    // Every user file lives below the temporary home, so the tests can list and compare everything
    // the plug-in writes there.
    juce::File userFolder() const { return homeFolder().getChildFile (".config/Kestrune/Quillmarsh"); }
    juce::File presetsFolder() const { return userFolder().getChildFile ("Presets"); }
    juce::File userDefaultFile() const { return userFolder().getChildFile ("default_config.xml"); }

    // A result of the menu as it was shown with the lists as they stand now.
    void choose (int id)
    {
        // The list sizes are read now, as if the menu had just been shown. handlePresetMenuResult
        // checks ids against them, which is how a stale menu is modelled further down. Delivering
        // messages lets dialogs and loads that the result started come to rest.
        editor->handlePresetMenuResult (id, presets().factoryPresets.size(), presets().userPresets.size());
        deliverPendingMessages();
    }

    // As the bar shows it after the next tick.
    void loadFactory (int index)
    {
        presets().loadFactoryPreset (index);
        // isCurrent also compares the display's text, which without this tick can still show the
        // preset that was current before.
        tick();
    }

    // Each saved preset gets its own threshold so that a later load can be recognised by that
    // value. A failed ASSERT here ends only this helper, not the calling test.
    void saveUserPresetWithThreshold (const juce::String& name, float threshold)
    {
        setPlain ("threshold", threshold);
        ASSERT_TRUE (presets().saveUserPreset (name));
    }

    ::testing::AssertionResult isCurrent (const juce::String& name, int index, bool isUser)
    {
        // The display is read once and must equal the manager's name, so a display lagging behind
        // the manager fails too.
        const auto shown = editor->presetDisplayButton.getButtonText();

        if (presets().currentPresetName == name && presets().currentPresetIndex == index
            && presets().currentPresetIsUser == isUser && shown == name)
            return ::testing::AssertionSuccess();

        // The message lists every value compared, so a failure shows which of them differs.
        return ::testing::AssertionFailure()
               << "current \"" << presets().currentPresetName << "\" " << presets().currentPresetIndex
               << (presets().currentPresetIsUser ? " user" : " factory") << ", display \"" << shown << "\"";
    }

    // Names come in the manager's order, which the tests expect to be sorted by name whatever the
    // order of saving.
    std::vector<std::string> userPresetNames()
    {
        std::vector<std::string> names;

        for (const auto& p : presets().userPresets)
            names.push_back (p.name.toStdString());

        return names;
    }

    // Menu id 1 opens the dialog. The editor keeps a pointer to it, which the checks expect to be
    // set and modal.
    juce::AlertWindow& openSaveDialog()
    {
        choose (1);
        EXPECT_TRUE (editor->savePresetDialog != nullptr);
        EXPECT_TRUE (editor->savePresetDialog->isCurrentlyModal());
        return *editor->savePresetDialog;
    }

    // Types a name into the save dialog and presses one of its buttons.
    void answerSaveDialog (const juce::String& typed, const juce::String& button)
    {
        // The dialog's name field is looked up by its id "presetName", and the button is pressed
        // by its text, as a user would.
        auto& dialog = openSaveDialog();
        auto* nameEditor = dialog.getTextEditor ("presetName");
        ASSERT_NE (nameEditor, nullptr);
        nameEditor->setText (typed);
        dialog.triggerButtonClick (button);
        // The dialog's completion runs from the message queue. Only after it has run is the
        // editor's pointer expected to be cleared.
        deliverPendingMessages();
        EXPECT_TRUE (editor->savePresetDialog == nullptr);
    }

    juce::FileChooserDialogBox* openChooser()
    {
        // A chooser is found as the currently modal component. The cast gives null when nothing is
        // modal or something other than a chooser is.
        return dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
    }

    // Types a file name into the open chooser and presses its button.
    void answerChooser (const juce::String& fileName, const juce::String& buttonText)
    {
        auto* chooser = openChooser();
        ASSERT_NE (chooser, nullptr) << "no file chooser is open";
        auto* browser = findChild<juce::FileBrowserComponent> (*chooser);
        ASSERT_NE (browser, nullptr);
        // Both choosers are expected to open in the user presets folder.
        EXPECT_EQ (browser->getRoot(), presetsFolder());
        browser->setFileName (fileName);
        auto* button = findChild<juce::TextButton> (*chooser, [&] (juce::TextButton& b)
                                                    { return b.getButtonText() == buttonText; });
        ASSERT_NE (button, nullptr) << "no button " << buttonText;
        // Pressing the button by its text (Save or Open) goes through the chooser's own path.
        // Delivering messages then lets the editor's completion act on the file.
        button->triggerClick();
        deliverPendingMessages();
    }
};

//==============================================================================
TEST_F (PresetMenuTest, ListsTheFactoryPresetsWithTheCurrentOneTickedAndNoUserPresets)
{
    // On factory preset 2, Delete is listed as enabled, whereas the next test finds it disabled on
    // preset 0. "Load User Default" is disabled because no default file exists. The user sub-menu
    // holds only a disabled placeholder with id 999.
    loadFactory (2);
    const auto menu = editor->createPresetMenu();

    EXPECT_EQ (entriesOf (menu), expectedMainMenu (true, false));
    EXPECT_EQ (subMenuEntries (menu, "Factory Presets"), expectedFactoryMenu (2));
    EXPECT_EQ (subMenuEntries (menu, "User Presets"),
               (std::vector<MenuEntry> { item (999, "(No user presets saved)", false) }));
}

TEST_F (PresetMenuTest, OnTheFirstFactoryPresetDeleteIsDisabled)
{
    // A freshly opened editor starts on the first factory preset.
    ASSERT_EQ (presets().currentPresetName, defaultName);
    const auto menu = editor->createPresetMenu();

    EXPECT_EQ (entriesOf (menu), expectedMainMenu (false, false));
    EXPECT_EQ (subMenuEntries (menu, "Factory Presets"), expectedFactoryMenu (0));
}

TEST_F (PresetMenuTest, ListsTheUserPresetsWithTheCurrentOneTickedAndOffersTheUserDefault)
{
    // Saved out of order, but the list is sorted, so after loading index 1 "Keys" is current. The
    // default file written here enables item 4. No factory line is ticked, since no factory preset
    // is named "Keys".
    saveUserPresetWithThreshold ("Keys", -20.0f);
    saveUserPresetWithThreshold ("Bass", -20.0f);
    saveUserPresetWithThreshold ("Vox", -20.0f);
    writeText (userDefaultFile(), stateText ({ { "threshold", "-30" } }));
    presets().loadUserPreset (1);
    ASSERT_EQ (presets().currentPresetName, "Keys");

    const auto menu = editor->createPresetMenu();

    EXPECT_EQ (entriesOf (menu), expectedMainMenu (true, true));
    EXPECT_EQ (subMenuEntries (menu, "Factory Presets"), expectedFactoryMenu (-1));
    EXPECT_EQ (subMenuEntries (menu, "User Presets"),
               (std::vector<MenuEntry> { item (200, "Bass"), item (201, "Keys", true, true), item (202, "Vox") }));
}

TEST_F (PresetMenuTest, OpeningTheMenuRescansAndListsManyUserPresets)
{
    // Files put there outside the plug-in, after the last scan.
    std::vector<MenuEntry> expected;

    // Zero-padding keeps "Preset 00" to "Preset 39" in numeric order when sorted, so preset i gets
    // id 200 + i.
    for (int i = 0; i < 40; ++i)
    {
        const auto name = "Preset " + juce::String (i).paddedLeft ('0', 2);
        writeText (presetsFolder().getChildFile (name + ".qlmpreset"), stateText ({}));
        expected.push_back (item (200 + i, name.toStdString()));
    }

    // The files were written behind the manager's back. Until something rescans, its list stays
    // empty.
    ASSERT_TRUE (presets().userPresets.isEmpty());

    // Showing the menu rescans the folder, as the count right after proves. The menu is then
    // dismissed and its asynchronous close delivered before the menu is rebuilt.
    editor->showPresetMenu();
    EXPECT_EQ (presets().userPresets.size(), 40);
    juce::PopupMenu::dismissAllActiveMenus();
    deliverPendingMessages();

    EXPECT_EQ (subMenuEntries (editor->createPresetMenu(), "User Presets"), expected);
}

TEST_F (PresetMenuTest, TicksAUserPresetAndItsFactoryNamesakeByNameAlone)
{
    // A user preset shares its name with factory preset 2. Ticks go by name, so both lines are
    // ticked at once.
    saveUserPresetWithThreshold ("Punchy Drum Bus", -20.0f);
    loadFactory (2);

    auto menu = editor->createPresetMenu();
    EXPECT_EQ (subMenuEntries (menu, "Factory Presets"), expectedFactoryMenu (2));
    EXPECT_EQ (subMenuEntries (menu, "User Presets"),
               (std::vector<MenuEntry> { item (200, "Punchy Drum Bus", true, true) }));

    // After the user default, nothing is ticked.
    presets().currentPresetName = "User Default";
    // Only the name changed, not the index or kind, and now neither list ticks anything.
    menu = editor->createPresetMenu();
    EXPECT_EQ (subMenuEntries (menu, "Factory Presets"), expectedFactoryMenu (-1));
    EXPECT_EQ (subMenuEntries (menu, "User Presets"), (std::vector<MenuEntry> { item (200, "Punchy Drum Bus") }));
}

//==============================================================================
TEST_F (PresetMenuTest, EachFactoryItemLoadsItsPreset)
{
    for (int i = 0; i < static_cast<int> (factoryNames.size()); ++i)
    {
        SCOPED_TRACE (i);
        // The threshold is zeroed before each choice, and no factory threshold is zero, so each
        // match shows that the load happened.
        setPlain ("threshold", 0.0f);
        choose (100 + i);
        EXPECT_TRUE (isCurrent (factoryNames[static_cast<size_t> (i)], i, false));
        EXPECT_FLOAT_EQ (plain ("threshold"), factoryThresholds[static_cast<size_t> (i)]);
    }
}

TEST_F (PresetMenuTest, EachUserItemLoadsItsPresetWithinTheListShown)
{
    saveUserPresetWithThreshold ("A", -31.0f);
    saveUserPresetWithThreshold ("B", -32.0f);
    saveUserPresetWithThreshold ("C", -33.0f);
    loadFactory (4);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        choose (200 + i);
        // The presets were saved as A, B and C, so id 200 + i loads the letter 'A' + i with
        // threshold -31 - i.
        EXPECT_TRUE (isCurrent (juce::String::charToString (static_cast<juce::juce_wchar> ('A' + i)), i, true));
        EXPECT_FLOAT_EQ (plain ("threshold"), -31.0f - static_cast<float> (i));
    }

    // A menu shown with two user presets knows nothing of a third one added
    // since.
    loadFactory (4);
    // Id 202 lies past a user list of size 2 (ids 200 and 201), so it is ignored, and the factory
    // preset and its threshold stay.
    editor->handlePresetMenuResult (202, 9, 2);
    EXPECT_EQ (presets().currentPresetName, juce::String (factoryNames[4]));
    EXPECT_FLOAT_EQ (plain ("threshold"), factoryThresholds[4]);
}

TEST_F (PresetMenuTest, DismissalDisabledItemsAndUnknownIdsChangeNothing)
{
    saveUserPresetWithThreshold ("Only", -25.0f);
    loadFactory (3);
    setPlain ("threshold", -7.0f);
    const auto files = everythingUnder (homeFolder());

    // Covered are a dismissal (0), a negative id, the gap after the actions (8, 50, 99), one past
    // the nine factory ids (109), one past the single user preset (201), the placeholder (999) and
    // a far id. Each must leave the preset, the values and the files as they were, with nothing
    // left modal.
    for (const int id : { 0, -1, 8, 50, 99, 109, 201, 999, 100000 })
    {
        SCOPED_TRACE (id);
        choose (id);
        EXPECT_TRUE (isCurrent (factoryNames[3], 3, false));
        EXPECT_FLOAT_EQ (plain ("threshold"), -7.0f);
        EXPECT_EQ (everythingUnder (homeFolder()), files);
        EXPECT_EQ (modalComponentCount(), 0);
    }
}

//==============================================================================
TEST_F (PresetMenuTest, TheSaveDialogAsksForANameStartingFromTheSameText)
{
    loadFactory (5);

    // Two rounds show that the field starts from the same text each time, even after "Something
    // else" was typed and cancelled.
    for (int round = 0; round < 2; ++round)
    {
        auto& dialog = openSaveDialog();
        EXPECT_EQ (dialog.getName(), "Save User Preset");
        EXPECT_EQ (dialog.getNumButtons(), 2);
        EXPECT_EQ (dialog.getTextEditorContents ("presetName"), "My Custom Setting");
        EXPECT_EQ (dialog.findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff222222));
        EXPECT_EQ (dialog.getTextEditor ("presetName")->findColour (juce::TextEditor::focusedOutlineColourId),
                   juce::Colour (0xff00d2ff));
        dialog.getTextEditor ("presetName")->setText ("Something else");
        dialog.triggerButtonClick ("Cancel");
        deliverPendingMessages();
        EXPECT_TRUE (editor->savePresetDialog == nullptr);
    }

    EXPECT_TRUE (everythingUnder (presetsFolder()).empty());
    EXPECT_TRUE (isCurrent (factoryNames[5], 5, false));
}

TEST_F (PresetMenuTest, SavingANameMakesItTheCurrentUserPreset)
{
    saveUserPresetWithThreshold ("Alpha", -20.0f);
    saveUserPresetWithThreshold ("Zulu", -20.0f);
    setPlain ("threshold", -27.0f);

    // The surrounding spaces are trimmed, so the file is "Vox.qlmpreset". Sorted between Alpha and
    // Zulu it becomes index 1, which is why id 201 loads it back with -27.
    answerSaveDialog ("  Vox  ", "Save");

    EXPECT_EQ (everythingUnder (presetsFolder()),
               (std::vector<std::string> { "Alpha.qlmpreset", "Vox.qlmpreset", "Zulu.qlmpreset" }));
    EXPECT_EQ (userPresetNames(), (std::vector<std::string> { "Alpha", "Vox", "Zulu" }));
    EXPECT_TRUE (isCurrent ("Vox", 1, true));

    setPlain ("threshold", 0.0f);
    choose (201);
    EXPECT_FLOAT_EQ (plain ("threshold"), -27.0f);
}

TEST_F (PresetMenuTest, SavingUnderAnExistingNameReplacesIt)
{
    saveUserPresetWithThreshold ("Vox", -20.0f);
    setPlain ("threshold", -40.0f);

    // Saving under an existing name overwrites that file rather than adding a second one, and the
    // preset stays at index 0 with the new threshold.
    answerSaveDialog ("Vox", "Save");

    EXPECT_EQ (everythingUnder (presetsFolder()), (std::vector<std::string> { "Vox.qlmpreset" }));
    EXPECT_TRUE (isCurrent ("Vox", 0, true));
    setPlain ("threshold", 0.0f);
    choose (200);
    EXPECT_FLOAT_EQ (plain ("threshold"), -40.0f);
}

// A typed name becomes a file name: nothing but a file directly in the presets
// folder may come of it.
TEST_F (PresetMenuTest, BlankPathLikeAndUnstorableNamesSaveNothing)
{
    // Creating "sub" makes sure that a refusal of "sub/x" comes from the check on the name, not
    // from a missing folder.
    presetsFolder().getChildFile ("sub").createDirectory(); // so that "sub/x" could be written
    loadFactory (6);
    const auto before = everythingUnder (homeFolder());
    const auto outside = homeFolder().getChildFile ("outside").getFullPathName();

    // Covered are blank names, relative paths with either separator, an absolute path, a
    // home-relative path, dot names and an overlong name. Each must leave the whole home unchanged
    // and the current preset as it was.
    for (const auto& name : { juce::String(), juce::String ("   "), juce::String ("../x"), juce::String ("../../x"),
                              juce::String ("sub/x"), juce::String ("sub\\x"), juce::String ("..\\x"), outside,
                              juce::String ("~/x"), juce::String (".."), juce::String (" . "),
                              juce::String::repeatedString ("n", 300) })
    {
        SCOPED_TRACE (name);
        answerSaveDialog (name, "Save");
        EXPECT_EQ (everythingUnder (homeFolder()), before);
        EXPECT_TRUE (isCurrent (factoryNames[6], 6, false));
    }

    // Checks the places a path-like name would have reached had it been joined to the presets
    // folder.
    EXPECT_FALSE (homeFolder().getChildFile ("outside.qlmpreset").exists());
    EXPECT_FALSE (userFolder().getChildFile ("x.qlmpreset").exists());
}

//==============================================================================
TEST_F (PresetMenuTest, DeleteRemovesTheCurrentUserPresetAndResets)
{
    saveUserPresetWithThreshold ("Bass", -30.0f);
    saveUserPresetWithThreshold ("Vox", -35.0f);
    choose (201);
    ASSERT_TRUE (isCurrent ("Vox", 1, true));

    // Id 2 deletes the current user preset. The file goes, the list is rescanned, and the first
    // factory preset is loaded with all its values, which the second parameter checked confirms.
    choose (2);

    EXPECT_EQ (everythingUnder (presetsFolder()), (std::vector<std::string> { "Bass.qlmpreset" }));
    EXPECT_EQ (userPresetNames(), (std::vector<std::string> { "Bass" }));
    EXPECT_TRUE (isCurrent (defaultName, 0, false));
    EXPECT_FLOAT_EQ (plain ("threshold"), factoryThresholds[0]);
    EXPECT_FLOAT_EQ (plain ("attack"), 20.0f);
}

TEST_F (PresetMenuTest, DeleteOfAPresetWhoseFileVanishedStillRescansAndResets)
{
    saveUserPresetWithThreshold ("Gone", -30.0f);
    ASSERT_TRUE (presetsFolder().getChildFile ("Gone.qlmpreset").deleteFile());

    // Even with its file already gone, deleting still rescans to an empty list and resets to the
    // first factory preset.
    choose (2);

    EXPECT_TRUE (presets().userPresets.isEmpty());
    EXPECT_TRUE (isCurrent (defaultName, 0, false));
}

TEST_F (PresetMenuTest, DeleteNeverRemovesAFileWhoseNameIsNotCurrent)
{
    saveUserPresetWithThreshold ("B", -30.0f);
    saveUserPresetWithThreshold ("C", -30.0f);

    // Current: "C" at index 1. A file added outside the plug-in moves "B" there
    // when the list is rescanned, as opening the menu does.
    choose (201);
    writeText (presetsFolder().getChildFile ("A.qlmpreset"), stateText ({}));
    presets().scanUserPresets();
    ASSERT_EQ (userPresetNames(), (std::vector<std::string> { "A", "B", "C" }));

    // The current name is "C", but index 1 now holds "B". Since they disagree, nothing is deleted
    // and the current preset stays.
    choose (2);
    EXPECT_EQ (everythingUnder (presetsFolder()),
               (std::vector<std::string> { "A.qlmpreset", "B.qlmpreset", "C.qlmpreset" }));
    EXPECT_TRUE (isCurrent ("C", 1, true));

    // After "Save as User Default" the name no longer names a user preset.
    choose (3);
    ASSERT_TRUE (isCurrent ("User Default", 1, true));
    choose (2);
    EXPECT_EQ (everythingUnder (presetsFolder()),
               (std::vector<std::string> { "A.qlmpreset", "B.qlmpreset", "C.qlmpreset" }));
    EXPECT_TRUE (isCurrent ("User Default", 1, true));
}

TEST_F (PresetMenuTest, DeleteOnAFactoryPresetOrTheUserDefaultChangesNothing)
{
    saveUserPresetWithThreshold ("Keep", -30.0f);

    loadFactory (7);
    // On a factory preset, choosing Delete changes nothing, even though the line is enabled here.
    choose (2);
    EXPECT_TRUE (isCurrent (factoryNames[7], 7, false));

    writeText (userDefaultFile(), stateText ({ { "threshold", "-44" } }));
    // Loading the user default leaves the list altogether (index -1), and Delete then has nothing
    // to act on.
    choose (4);
    ASSERT_TRUE (isCurrent ("User Default", -1, false));
    choose (2);
    EXPECT_TRUE (isCurrent ("User Default", -1, false));
    EXPECT_FLOAT_EQ (plain ("threshold"), -44.0f);
    EXPECT_EQ (everythingUnder (presetsFolder()), (std::vector<std::string> { "Keep.qlmpreset" }));
}

//==============================================================================
TEST_F (PresetMenuTest, TheUserDefaultIsSavedAndLoadedBack)
{
    loadFactory (2);
    setPlain ("threshold", -41.0f);

    // Saving the default keeps the factory index and kind and only renames the current preset. It
    // also enables "Load User Default" in the next menu.
    choose (3);
    EXPECT_TRUE (userDefaultFile().existsAsFile());
    EXPECT_TRUE (isCurrent ("User Default", 2, false));
    EXPECT_EQ (entriesOf (editor->createPresetMenu()), expectedMainMenu (true, true));

    choose (5);
    EXPECT_TRUE (isCurrent (defaultName, 0, false));
    EXPECT_FLOAT_EQ (plain ("threshold"), factoryThresholds[0]);

    // Loading the default restores the saved threshold and leaves the list, with index -1.
    choose (4);
    EXPECT_TRUE (isCurrent ("User Default", -1, false));
    EXPECT_FLOAT_EQ (plain ("threshold"), -41.0f);
}

TEST_F (PresetMenuTest, AUserDefaultThatCannotBeWrittenIsNotShownAsCurrent)
{
    // A folder where the file should go (JUCE would replace an empty one).
    writeText (userDefaultFile().getChildFile ("inside"), "x");
    loadFactory (8);

    // A folder with content stands where the default file belongs, so the save fails, and the
    // current name is not changed to "User Default".
    choose (3);

    EXPECT_TRUE (userDefaultFile().isDirectory());
    EXPECT_TRUE (isCurrent (factoryNames[8], 8, false));

    // Nor can it be loaded: nothing changes.
    choose (4);
    EXPECT_TRUE (isCurrent (factoryNames[8], 8, false));
}

//==============================================================================
TEST_F (PresetMenuTest, ExportWritesTheSettingsWithTheExtensionMadeRight)
{
    const auto folder = homeFolder().getChildFile ("exports");
    folder.createDirectory();
    loadFactory (1);
    setPlain ("threshold", -36.0f);

    // Each pair is the name chosen and the file expected. A missing or other extension is added or
    // replaced, upper case is normalised, and only the last extension counts ("e.f.xml" becomes
    // "e.f.qlmpreset").
    const std::vector<std::pair<std::string, std::string>> cases { { "a.qlmpreset", "a.qlmpreset" },
                                                                   { "b", "b.qlmpreset" },
                                                                   { "c.txt", "c.qlmpreset" },
                                                                   { "d.QLMPRESET", "d.qlmpreset" },
                                                                   { "e.f.xml", "e.f.qlmpreset" } };

    for (const auto& [chosen, written] : cases)
    {
        SCOPED_TRACE (chosen);
        editor->exportConfigurationTo (folder.getChildFile (chosen));
        EXPECT_TRUE (folder.getChildFile (written).existsAsFile());
    }

    EXPECT_EQ (everythingUnder (folder), (std::vector<std::string> { "a.qlmpreset", "b.qlmpreset", "c.qlmpreset",
                                                                     "d.qlmpreset", "e.f.qlmpreset" }));
    // Exporting writes a file but leaves the current preset as it was.
    EXPECT_TRUE (isCurrent (factoryNames[1], 1, false));

    // What was written is the settings: the export loads back.
    setPlain ("threshold", 0.0f);
    ASSERT_TRUE (presets().loadStateFromFile (folder.getChildFile ("b.qlmpreset")));
    EXPECT_FLOAT_EQ (plain ("threshold"), -36.0f);
}

TEST_F (PresetMenuTest, ExportAsksBeforeTheExtensionWouldReplaceAnotherFile)
{
    const auto folder = homeFolder().getChildFile ("exports");
    const auto existing = folder.getChildFile ("mix.qlmpreset");
    writeText (existing, "keep me");
    setPlain ("threshold", -12.0f);

    // The user picked "mix"; the file written would be "mix.qlmpreset".
    editor->exportConfigurationTo (folder.getChildFile ("mix"));
    // "mix" would become "mix.qlmpreset", which already exists, so the editor asks first and
    // writes nothing until answered.
    ASSERT_TRUE (editor->replaceFileDialog != nullptr);
    EXPECT_TRUE (editor->replaceFileDialog->isCurrentlyModal());
    EXPECT_NE (findChild<juce::Label> (*editor->replaceFileDialog, [] (juce::Label& label)
                                       { return label.getText().contains ("\"mix.qlmpreset\" already exists"); }),
               nullptr);
    EXPECT_EQ (existing.loadFileAsString(), "keep me");
    // Saves a rendered image of the question for inspection. The checks above carry the pass or
    // fail.
    saveSnapshot (renderComponent (*editor->replaceFileDialog), "preset-menu-replace-question");

    editor->replaceFileDialog->triggerButtonClick ("Cancel");
    deliverPendingMessages();
    EXPECT_TRUE (editor->replaceFileDialog == nullptr);
    EXPECT_EQ (existing.loadFileAsString(), "keep me");
    // Cancelling leaves the old file as it was and writes nothing under the bare name either.
    EXPECT_FALSE (folder.getChildFile ("mix").exists());

    editor->exportConfigurationTo (folder.getChildFile ("mix"));
    ASSERT_TRUE (editor->replaceFileDialog != nullptr);
    editor->replaceFileDialog->triggerButtonClick ("Replace");
    deliverPendingMessages();
    EXPECT_TRUE (editor->replaceFileDialog == nullptr);
    setPlain ("threshold", 0.0f);
    ASSERT_TRUE (presets().loadStateFromFile (existing));
    EXPECT_FLOAT_EQ (plain ("threshold"), -12.0f);

    // A file the user picked by its own name was asked about by the chooser.
    writeText (existing, "keep me");
    // The chosen name already has the right extension, so no question opens and the file is
    // overwritten at once.
    editor->exportConfigurationTo (existing);
    EXPECT_TRUE (editor->replaceFileDialog == nullptr);
    EXPECT_NE (existing.loadFileAsString(), "keep me");
}

TEST_F (PresetMenuTest, ExportThatCannotBeWrittenOrWasCancelledDoesNothing)
{
    const auto folder = homeFolder().getChildFile ("exports");
    writeText (folder.getChildFile ("taken.qlmpreset").getChildFile ("inside"), "x");
    writeText (folder.getChildFile ("plain-file"), "x");
    loadFactory (3);
    const auto before = everythingUnder (homeFolder());

    // Covered are an empty file object, a folder standing at the target name, a parent that is a
    // plain file, and a parent folder that does not exist. Each must write nothing, open no
    // question and leave the preset.
    for (const auto& chosen : { juce::File(), folder.getChildFile ("taken.qlmpreset"),
                                folder.getChildFile ("plain-file").getChildFile ("x.qlmpreset"),
                                folder.getChildFile ("missing/x.qlmpreset") })
    {
        SCOPED_TRACE (chosen.getFullPathName());
        editor->exportConfigurationTo (chosen);
        EXPECT_EQ (everythingUnder (homeFolder()), before);
        EXPECT_TRUE (editor->replaceFileDialog == nullptr);
        EXPECT_TRUE (isCurrent (factoryNames[3], 3, false));
    }
}

TEST_F (PresetMenuTest, ImportLoadsAConfigurationUnderItsFileName)
{
    const auto file = homeFolder().getChildFile ("From a friend.v2.qlmpreset");
    writeText (file, stateText ({ { "threshold", "-33" }, { "mix", "40" } }));
    saveUserPresetWithThreshold ("Mine", -20.0f);
    ASSERT_TRUE (presets().currentPresetIsUser);

    // The name shown is the file name without its last extension, and the index is -1 with the
    // factory kind, even though a user preset was current before.
    editor->importConfigurationFrom (file);

    EXPECT_TRUE (isCurrent ("From a friend.v2", -1, false));
    EXPECT_FLOAT_EQ (plain ("threshold"), -33.0f);
    EXPECT_FLOAT_EQ (plain ("mix"), 40.0f);
}

TEST_F (PresetMenuTest, ImportOfAnythingButAConfigurationChangesNothing)
{
    const auto folder = homeFolder().getChildFile ("imports");
    writeText (folder.getChildFile ("notes.qlmpreset"), "not xml at all");
    writeText (folder.getChildFile ("other.qlmpreset"), "<?xml version=\"1.0\"?>\n<Other/>\n");
    folder.getChildFile ("folder.qlmpreset").createDirectory();
    loadFactory (5);
    setPlain ("threshold", -9.0f);

    // Covered are no file, text that is not XML, XML with another root, a folder and a missing
    // file. None may change the preset or its values.
    for (const auto& chosen : { juce::File(), folder.getChildFile ("notes.qlmpreset"),
                                folder.getChildFile ("other.qlmpreset"), folder.getChildFile ("folder.qlmpreset"),
                                folder.getChildFile ("missing.qlmpreset") })
    {
        SCOPED_TRACE (chosen.getFullPathName());
        editor->importConfigurationFrom (chosen);
        EXPECT_TRUE (isCurrent (factoryNames[5], 5, false));
        EXPECT_FLOAT_EQ (plain ("threshold"), -9.0f);
    }
}

// The choosers as the user meets them: the window's own chooser, a name typed
// and its button pressed.
TEST_F (PresetMenuTest, ExportAndImportThroughTheChoosers)
{
    loadFactory (2);
    setPlain ("threshold", -29.0f);

    // Id 6 opens the export chooser in the presets folder. Saving "Shared" there writes
    // "Shared.qlmpreset" without changing the current preset.
    choose (6);
    ASSERT_NE (openChooser(), nullptr);
    EXPECT_EQ (openChooser()->getName(), "Export Quillmarsh Configuration");
    answerChooser ("Shared", "Save");
    EXPECT_EQ (openChooser(), nullptr);
    EXPECT_TRUE (presetsFolder().getChildFile ("Shared.qlmpreset").existsAsFile());
    EXPECT_TRUE (isCurrent (factoryNames[2], 2, false));

    // The export lies in the presets folder: the next menu lists it.
    editor->showPresetMenu();
    // Showing the menu rescans the folder, so the export joins the user list. The menu is then
    // dismissed and the close delivered.
    juce::PopupMenu::dismissAllActiveMenus();
    deliverPendingMessages();
    EXPECT_EQ (userPresetNames(), (std::vector<std::string> { "Shared" }));

    setPlain ("threshold", 0.0f);
    choose (7);
    ASSERT_NE (openChooser(), nullptr);
    EXPECT_EQ (openChooser()->getName(), "Import Quillmarsh Configuration");
    answerChooser ("Shared.qlmpreset", "Open");
    // The import takes its name from the file and leaves the list (index -1), yet the user line
    // "Shared" is ticked, because ticks go by name alone.
    EXPECT_TRUE (isCurrent ("Shared", -1, false));
    EXPECT_FLOAT_EQ (plain ("threshold"), -29.0f);
    EXPECT_EQ (subMenuEntries (editor->createPresetMenu(), "User Presets"),
               (std::vector<MenuEntry> { item (200, "Shared", true, true) }));

    // Cancelled: nothing.
    choose (7);
    ASSERT_NE (openChooser(), nullptr);
    // Leaving the modal state with 0 is how a cancelled chooser ends. The completion then finds no
    // file and changes nothing.
    openChooser()->exitModalState (0);
    deliverPendingMessages();
    EXPECT_TRUE (isCurrent ("Shared", -1, false));
}

TEST_F (PresetMenuTest, ANewChooserReplacesTheOneStillOpen)
{
    choose (6);
    auto* first = openChooser();
    ASSERT_NE (first, nullptr);
    // The safe pointer turns null when the first chooser is deleted, which shows that it was
    // destroyed and not merely hidden.
    juce::Component::SafePointer<juce::Component> firstChooser (first);

    choose (7);
    EXPECT_TRUE (firstChooser == nullptr);
    ASSERT_NE (openChooser(), nullptr);
    EXPECT_EQ (openChooser()->getName(), "Import Quillmarsh Configuration");
    // Only the new chooser is modal; the replaced one left no modal entry behind.
    EXPECT_EQ (modalComponentCount(), 1);
}

//==============================================================================
// The host may close the window while something the menu opened is still open,
// and may then destroy the processor as well. Under AddressSanitizer any late use
// of either is caught.
class PresetMenuLifetimeTest : public PresetMenuTest
{
protected:
    void closeWindowAndThenProcessor()
    {
        // The editor goes first, then the processor, and only then are the queued messages
        // delivered. Any completion left behind therefore runs with both gone, and must neither
        // use them nor write to the home folder.
        const auto before = everythingUnder (homeFolder());
        editor.reset();
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

        processor->releaseResources();
        processor.reset();
        deliverPendingMessages();

        EXPECT_EQ (modalComponentCount(), 0);
        EXPECT_EQ (everythingUnder (homeFolder()), before);
    }
};

TEST_F (PresetMenuLifetimeTest, ClosingWithTheSaveDialogOpen)
{
    auto& dialog = openSaveDialog();
    // The safe pointer shows whether the dialog was destroyed together with the window.
    juce::Component::SafePointer<juce::Component> dialogWindow (&dialog);
    dialog.getTextEditor ("presetName")->setText ("Late");

    closeWindowAndThenProcessor();
    EXPECT_TRUE (dialogWindow == nullptr);
}

TEST_F (PresetMenuLifetimeTest, ClosingWithTheSaveDialogPressedButNotYetFinished)
{
    // Save was pressed; its completion is still on its way when the window goes.
    auto& dialog = openSaveDialog();
    dialog.getTextEditor ("presetName")->setText ("Late");
    // Leaving with result 1 stands for Save having been pressed. Its completion is queued but has
    // not run, and afterwards the home folder must still hold no "Late" preset.
    dialog.exitModalState (1);

    closeWindowAndThenProcessor();
}

TEST_F (PresetMenuLifetimeTest, ClosingWithTheMenuOpen)
{
    editor->showPresetMenu();
    ASSERT_GT (modalComponentCount(), 0);

    closeWindowAndThenProcessor();
    // Returns false when no menu was left to dismiss, which shows the menu went with the window.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (PresetMenuLifetimeTest, ClosingWithAChooserOpen)
{
    choose (6);
    ASSERT_NE (openChooser(), nullptr);

    // The chooser must close with the window, leaving nothing modal and nothing written.
    closeWindowAndThenProcessor();
}

TEST_F (PresetMenuLifetimeTest, ClosingWithTheReplaceQuestionOpen)
{
    const auto existing = homeFolder().getChildFile ("exports/mix.qlmpreset");
    writeText (existing, "keep me");
    // Dropping the extension makes the export ask about replacing "mix.qlmpreset", so the question
    // is open when the window closes, and the file must keep its old text.
    editor->exportConfigurationTo (existing.withFileExtension (""));
    ASSERT_TRUE (editor->replaceFileDialog != nullptr);

    closeWindowAndThenProcessor();
    EXPECT_EQ (existing.loadFileAsString(), "keep me");
}
} // namespace
