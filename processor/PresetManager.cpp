#include "processor/PresetManager.h"

#include "processor/ParameterState.h"
#include "processor/PresetFileNames.h"
#include "processor/StateFileReader.h"

#include <algorithm>

namespace
{
const juce::String initialPresetName { "Default (Clean Studio)" };
const juce::String userDefaultPresetName { "User Default" };
const juce::String presetExtension { ".qlmpreset" };
const juce::String presetWildcard { "*.qlmpreset" };

// Creation may fail (a file in the way, no permission); the folder is returned
// either way and the write that follows reports the failure.
juce::File existingFolder (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty() || ! folder.exists())
        folder.createDirectory();

    return folder;
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterTree)
    : apvts (parameterTree),
      currentPresetName (initialPresetName)
{
    buildFactoryPresets();
    scanUserPresets();
}

juce::File PresetManager::getUserDataFolder() const
{
    return existingFolder (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                               .getChildFile ("Kestrune")
                               .getChildFile ("Quillmarsh"));
}

juce::File PresetManager::getPresetsFolder() const
{
    return existingFolder (getUserDataFolder().getChildFile ("Presets"));
}

juce::File PresetManager::userDefaultFile() const
{
    return getUserDataFolder().getChildFile ("default_config.xml");
}

bool PresetManager::hasUserDefault() const
{
    return userDefaultFile().existsAsFile();
}

bool PresetManager::loadUserDefaultIfPresent()
{
    if (! hasUserDefault() || ! loadStateFromFile (userDefaultFile()))
        return false;

    currentPresetName = userDefaultPresetName;
    currentPresetIndex = -1;
    return true;
}

void PresetManager::scanUserPresets()
{
    userPresets.clear();

    // JUCE matches wildcards case-sensitively where file names are, so the
    // extension is matched here, ignoring case everywhere.
    auto files = getPresetsFolder().findChildFiles (juce::File::findFiles, false, "*");
    files.removeIf ([] (const juce::File& file) { return ! file.getFileName().matchesWildcard (presetWildcard, true); });

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });

    for (const auto& file : files)
        userPresets.add ({ file.getFileNameWithoutExtension(), {}, true, file });
}

bool PresetManager::loadStateFromFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;

    const auto text = readStateFile (file);
    return text.has_value() && restoreParameterState (apvts, *text);
}

bool PresetManager::saveStateToFile (const juce::File& file)
{
    const auto xml = apvts.copyState().createXml();

    if (xml == nullptr)
        return false;

    // JUCE writes a temporary file beside the target and replaces the target only
    // after a complete write, so a failed save leaves an existing file intact.
    return xml->writeTo (file);
}

juce::File PresetManager::userPresetFileFor (const juce::String& trimmedName) const
{
    // The name is a file name, never a path: getChildFile follows "..", and takes
    // a leading '/' or '~' (a drive letter on Windows) as an absolute path.
    if (! isPlainFileName (trimmedName))
        return {};

   #if JUCE_WINDOWS
    if (! isWindowsFileName (trimmedName + presetExtension))
        return {};
   #endif

    const auto folder = getPresetsFolder();
    const auto target = folder.getChildFile (trimmedName + presetExtension);

    return target.getParentDirectory() == folder ? target : juce::File();
}

bool PresetManager::loadUserPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, userPresets.size()))
        return false;

    const auto preset = userPresets.getReference (index);

    if (! loadStateFromFile (preset.file))
        return false;

    currentPresetName = preset.name;
    currentPresetIndex = index;
    currentPresetIsUser = true;
    return true;
}

bool PresetManager::saveUserPreset (const juce::String& name)
{
    const auto trimmedName = name.trim();

    if (trimmedName.isEmpty())
        return false;

    const auto target = userPresetFileFor (trimmedName);

    if (target == juce::File() || ! saveStateToFile (target))
        return false;

    scanUserPresets();

    currentPresetName = trimmedName;
    currentPresetIsUser = true;

    for (int i = 0; i < userPresets.size(); ++i)
    {
        if (userPresets.getReference (i).name == trimmedName)
        {
            currentPresetIndex = i;
            break;
        }
    }

    return true;
}
