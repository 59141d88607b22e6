// The preset bar's arrows step through one list, the nine factory presets and
// then the user presets (real files in a temporary home), wrapping at both ends
// and stepping over user presets that fail to load, and the display shows the
// name of the preset they landed on.

#include "EditorFixture.h"
#include "SyntheticInput.h"

#include <fstream>
#include <string>

namespace
{
using namespace quillmarsh::testing;

class PresetBarTest : public EditorFixture
{
protected:
    PresetBarTest() { openEditor(); }

    PresetManager& presets() { return processor->presetManager; }

    void saveUserPresets (std::initializer_list<const char*> names)
    {
        for (const auto* name : names)
            ASSERT_TRUE (presets().saveUserPreset (name));
    }

    void makeCurrent (int index, bool isUser, const juce::String& name = "somewhere")
    {
        presets().currentPresetIndex = index;
        presets().currentPresetIsUser = isUser;
        presets().currentPresetName = name;
    }

    // Writes exactly these bytes (JUCE's own writers delete a file given none).
    static void overwrite (const juce::File& file, const std::string& bytes)
    {
        std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE (out.good());
        out.close();
        ASSERT_EQ (file.getSize(), static_cast<juce::int64> (bytes.size()));
    }

    void click (juce::Button& button) { pressDragRelease (button, { button.getLocalBounds().getCentre().toFloat() }); }
    void next() { click (editor->presetNextButton); }
    void previous() { click (editor->presetPrevButton); }

    // Where the bar stands now, and what its display shows.
    ::testing::AssertionResult isAt (int index, bool isUser, const juce::String& name)
    {
        const auto shown = editor->presetDisplayButton.getButtonText();

        if (presets().currentPresetIndex == index && presets().currentPresetIsUser == isUser
            && presets().currentPresetName == name && shown == name)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure()
               << "current " << (presets().currentPresetIsUser ? "user " : "factory ") << presets().currentPresetIndex
               << " \"" << presets().currentPresetName << "\", display \"" << shown << "\"";
    }

    ::testing::AssertionResult isAtFactory (int index)
    {
        return isAt (index, false, presets().factoryPresets[index].name);
    }
};

TEST_F (PresetBarTest, WrapsAroundTheFactoryPresetsWithoutUserPresets)
{
    ASSERT_EQ (presets().factoryPresets.size(), 9);
    ASSERT_TRUE (presets().userPresets.isEmpty());

    presets().loadFactoryPreset (8);
    next();
    EXPECT_TRUE (isAtFactory (0));
    previous();
    EXPECT_TRUE (isAtFactory (8));
    previous();
    EXPECT_TRUE (isAtFactory (7));
}

TEST_F (PresetBarTest, StepsFromTheFactoryPresetsIntoTheUserPresetsAndBack)
{
    saveUserPresets ({ "Bass", "Keys", "Vox" });
    presets().loadFactoryPreset (8);

    next();
    EXPECT_TRUE (isAt (0, true, "Bass"));
    next();
    next();
    EXPECT_TRUE (isAt (2, true, "Vox"));
    next();
    EXPECT_TRUE (isAtFactory (0));
    previous();
    EXPECT_TRUE (isAt (2, true, "Vox"));

    presets().loadUserPreset (0);
    previous();
    EXPECT_TRUE (isAtFactory (8));
}

// The user default or an imported file leaves no place in the list (index -1).
TEST_F (PresetBarTest, IndexMinusOneCountsAsTheFirstFactoryPreset)
{
    saveUserPresets ({ "Bass", "Vox" });

    makeCurrent (-1, false, "User Default");
    next();
    EXPECT_TRUE (isAt (1, false, "Opto Vocal Leveler"));

    makeCurrent (-1, false, "User Default");
    previous();
    EXPECT_TRUE (isAt (1, true, "Vox"));
}

// The user default loaded while a user preset was current: the position is the
// last factory preset.
TEST_F (PresetBarTest, IndexMinusOneOfAUserPresetCountsAsTheLastFactoryPreset)
{
    makeCurrent (-1, true, "User Default");
    next();
    EXPECT_TRUE (isAtFactory (0)) << "no user presets: after the last factory preset comes the first";

    saveUserPresets ({ "Bass" });
    makeCurrent (-1, true, "User Default");
    next();
    EXPECT_TRUE (isAt (0, true, "Bass"));

    makeCurrent (-1, true, "User Default");
    previous();
    EXPECT_TRUE (isAtFactory (7));
}

// A user index left beyond a rescanned, shorter list still lands in the list.
TEST_F (PresetBarTest, AStaleUserIndexStillLandsInsideTheList)
{
    saveUserPresets ({ "A", "B", "C" });

    makeCurrent (5, true);
    next();
    EXPECT_TRUE (isAtFactory (3));

    makeCurrent (5, true);
    previous();
    EXPECT_TRUE (isAtFactory (1));
}

// A user preset whose file has gone cannot load: the arrow steps over it to
// the next preset in its direction, every time.
TEST_F (PresetBarTest, AUserPresetThatCannotLoadIsSteppedOver)
{
    saveUserPresets ({ "Gone" });
    presets().loadFactoryPreset (8);
    ASSERT_TRUE (presets().userPresets[0].file.deleteFile());

    next();
    EXPECT_TRUE (isAtFactory (0));
    previous();
    EXPECT_TRUE (isAtFactory (8));
    previous();
    EXPECT_TRUE (isAtFactory (7));
}

// A damaged preset between two good ones is no dead end for either arrow, and
// the presets on both sides of it load with their values.
TEST_F (PresetBarTest, BothArrowsStepOverADamagedUserPreset)
{
    struct Damage
    {
        const char* what;
        std::string bytes;
    };

    const Damage damages[] {
        { "empty", "" },
        { "not XML", "threshold = -9\n" },
        { "cut off", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters>\r\n  <PARAM id=\"mix\" val" },
        { "another root", "<Preset><PARAM id=\"mix\" value=\"10\"/></Preset>" },
        { "larger than 1 MiB", "<Parameters>" + std::string (1024 * 1024, ' ') + "</Parameters>" },
    };

    setPlain ("threshold", -31.0f);
    saveUserPresets ({ "A" });
    setPlain ("threshold", -7.0f);
    saveUserPresets ({ "B", "C" });
    const auto damaged = presets().userPresets[1].file;

    for (const auto& damage : damages)
    {
        SCOPED_TRACE (damage.what);
        overwrite (damaged, damage.bytes);

        presets().loadUserPreset (2);
        previous();
        EXPECT_TRUE (isAt (0, true, "A"));
        EXPECT_EQ (plain ("threshold"), -31.0f);

        next();
        EXPECT_TRUE (isAt (2, true, "C"));
        EXPECT_EQ (plain ("threshold"), -7.0f);
    }
}

// When nothing but the current preset can load, a round ends where it began:
// nothing changes, and the current preset is not loaded again over the edits
// made since.
TEST_F (PresetBarTest, WhenNoOtherPresetLoadsNothingChanges)
{
    saveUserPresets ({ "A", "B", "C" });

    for (const auto index : { 1, 2 })
        overwrite (presets().userPresets[index].file, "");

    // A list of user presets only, as the arrows see it.
    presets().factoryPresets.clear();
    ASSERT_TRUE (presets().loadUserPreset (0));
    setPlain ("threshold", -42.0f);

    for (auto* arrow : { &editor->presetNextButton, &editor->presetPrevButton })
    {
        click (*arrow);
        EXPECT_TRUE (isAt (0, true, "A"));
        EXPECT_EQ (plain ("threshold"), -42.0f);
    }
}

TEST_F (PresetBarTest, SteppingLoadsThePresetsValues)
{
    presets().loadFactoryPreset (6);
    next(); // "Brickwall Limiter"
    EXPECT_EQ (plain ("ratio"), 20.0f);
    EXPECT_EQ (editor->ratioSlider.getValue(), 20.0);
}
} // namespace
