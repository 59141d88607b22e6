// The preset display's menu: the factory and user presets, saving and deleting
// user presets, the user default configuration, the reset, and the export and
// import of configuration files, with the save dialog and the file choosers.
//
// Everything here runs on the message thread. The menu, the dialogs and the
// choosers finish asynchronously, possibly after the host has closed the window:
// every completion holds a safe pointer to the window and does nothing once it
// is gone, and the window closes whatever is still open when it goes (the
// processor, and so the preset manager, outlives the window but not its
// completions). Failures are silent: the display shows the current preset name.

#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

namespace
{
const juce::String presetExtension { ".qlmpreset" };
const juce::String presetWildcard { "*.qlmpreset" };
const juce::String firstFactoryPresetName { "Default (Clean Studio)" };
const juce::String userDefaultName { "User Default" };
const juce::String userDefaultFileName { "default_config.xml" };

constexpr int factoryPresetBaseId = 100;
constexpr int userPresetBaseId = 200;
constexpr int noUserPresetsId = 999;

enum Command
{
    saveNewPreset = 1,
    deleteCurrentUserPreset,
    saveUserDefault,
    loadUserDefault,
    resetToFactoryDefault,
    exportConfigurationFile,
    importConfigurationFile
};

constexpr int exportChooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::warnAboutOverwriting;
constexpr int importChooserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

// A dialog of the preset menu in the window's own colours. Its buttons are drawn
// as an alert window's buttons by the look-and-feel.
std::unique_ptr<juce::AlertWindow> makeDialog (const juce::String& title, const juce::String& message,
                                               juce::LookAndFeel& lookAndFeel)
{
    auto dialog = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon);
    dialog->setLookAndFeel (&lookAndFeel);
    dialog->setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff222222));
    dialog->setColour (juce::AlertWindow::textColourId, juce::Colours::white);
    dialog->setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff374151));
    return dialog;
}

// A dialog's completion, forwarded to the window only while it exists and still
// holds that very dialog (one that was replaced or closed reports 0 later on).
template <typename Handler>
juce::ModalComponentManager::Callback* completionOf (QuillmarshAudioProcessorEditor& editor,
                                                   std::unique_ptr<juce::AlertWindow>& heldDialog, Handler handler)
{
    return juce::ModalCallbackFunction::create (
        [safeEditor = juce::Component::SafePointer<QuillmarshAudioProcessorEditor> (&editor),
         safeDialog = juce::Component::SafePointer<juce::AlertWindow> (heldDialog.get()), &heldDialog,
         handler] (int result) mutable
        {
            if (auto* e = safeEditor.getComponent())
                if (safeDialog != nullptr && heldDialog.get() == safeDialog.getComponent())
                    handler (*e, result);
        });
}
} // namespace

//==============================================================================
void QuillmarshAudioProcessorEditor::showPresetMenu()
{
    // Files added or removed outside the plug-in show up.
    audioProcessor.presetManager.scanUserPresets();

    auto menu = createPresetMenu();
    const auto& presets = audioProcessor.presetManager;
    const auto factoryCount = presets.factoryPresets.size();
    const auto userCount = presets.userPresets.size();

    presetMenuOpen = true;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetDisplayButton),
                        [safeEditor = juce::Component::SafePointer<QuillmarshAudioProcessorEditor> (this),
                         factoryCount, userCount] (int resultId)
                        {
                            if (auto* editor = safeEditor.getComponent())
                            {
                                editor->presetMenuOpen = false;
                                editor->handlePresetMenuResult (resultId, factoryCount, userCount);
                            }
                        });
}

juce::PopupMenu QuillmarshAudioProcessorEditor::createPresetMenu()
{
    auto& presets = audioProcessor.presetManager;
    const auto& current = presets.currentPresetName;

    // The sub-menus are shown in windows that take the main menu's look, so only
    // the main menu is given it: an open menu then holds no reference to the
    // look-and-feel that the window's closing could leave dangling.
    juce::PopupMenu factoryMenu;

    for (int i = 0; i < presets.factoryPresets.size(); ++i)
    {
        const auto& name = presets.factoryPresets.getReference (i).name;
        factoryMenu.addItem (factoryPresetBaseId + i, name, true, name == current);
    }

    juce::PopupMenu userMenu;

    for (int i = 0; i < presets.userPresets.size(); ++i)
    {
        const auto& name = presets.userPresets.getReference (i).name;
        userMenu.addItem (userPresetBaseId + i, name, true, name == current);
    }

    if (presets.userPresets.isEmpty())
        userMenu.addItem (noUserPresetsId, "(No user presets saved)", false, false);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&compressorLookAndFeel);
    menu.addSubMenu ("Factory Presets", factoryMenu, true);
    menu.addSubMenu ("User Presets", userMenu, true);
    menu.addSeparator();
    menu.addItem (saveNewPreset, "Save Current Settings as New Preset...", true, false);
    menu.addItem (deleteCurrentUserPreset, "Delete Current User Preset", current != firstFactoryPresetName, false);
    menu.addSeparator();
    menu.addItem (saveUserDefault, "Save as User Default Configuration", true, false);
    menu.addItem (loadUserDefault, "Load User Default Configuration", presets.hasUserDefault(), false);
    menu.addItem (resetToFactoryDefault, "Reset to Factory Default", true, false);
    menu.addSeparator();
    menu.addItem (exportConfigurationFile, "Export Configuration File (.qlmpreset)...", true, false);
    menu.addItem (importConfigurationFile, "Import Configuration File (.qlmpreset)...", true, false);
    return menu;
}

void QuillmarshAudioProcessorEditor::refreshPresetDisplay()
{
    presetDisplayButton.setButtonText (audioProcessor.presetManager.currentPresetName);
}

void QuillmarshAudioProcessorEditor::handlePresetMenuResult (int resultId, int factoryCountShown,
                                                             int userCountShown)
{
    auto& presets = audioProcessor.presetManager;

    if (resultId == 0)
        return;

    if (resultId >= factoryPresetBaseId && resultId < factoryPresetBaseId + factoryCountShown)
    {
        presets.loadFactoryPreset (resultId - factoryPresetBaseId);
        refreshPresetDisplay();
        return;
    }

    if (resultId >= userPresetBaseId)
    {
        if (resultId < userPresetBaseId + userCountShown)
        {
            presets.loadUserPreset (resultId - userPresetBaseId);
            refreshPresetDisplay();
        }

        return;
    }

    switch (resultId)
    {
        case saveNewPreset:
            showSavePresetDialog();
            break;

        case deleteCurrentUserPreset:
        {
            // The index can point at another entry than the one whose name shows
            // (a rescan moved the list under it, or the name became "User
            // Default"): only the file of the preset whose name is current goes.
            const auto index = presets.currentPresetIndex;

            if (presets.currentPresetIsUser && juce::isPositiveAndBelow (index, presets.userPresets.size())
                && presets.userPresets.getReference (index).name == presets.currentPresetName)
            {
                const auto file = presets.userPresets.getReference (index).file;

                if (file.existsAsFile())
                    file.deleteFile();

                presets.scanUserPresets();

                if (! presets.factoryPresets.isEmpty())
                    presets.loadFactoryPreset (0);
            }

            refreshPresetDisplay();
            break;
        }

        case saveUserDefault:
            // Only a default that was written may be shown as the current one.
            if (presets.saveStateToFile (presets.getUserDataFolder().getChildFile (userDefaultFileName)))
                presets.currentPresetName = userDefaultName;

            refreshPresetDisplay();
            break;

        case loadUserDefault:
            presets.loadUserDefaultIfPresent();
            refreshPresetDisplay();
            break;

        case resetToFactoryDefault:
            if (! presets.factoryPresets.isEmpty())
                presets.loadFactoryPreset (0);

            refreshPresetDisplay();
            break;

        case exportConfigurationFile:
            launchFileChooser ("Export Quillmarsh Configuration", exportChooserFlags,
                               &QuillmarshAudioProcessorEditor::exportConfiguration);
            break;

        case importConfigurationFile:
            launchFileChooser ("Import Quillmarsh Configuration", importChooserFlags,
                               &QuillmarshAudioProcessorEditor::importConfiguration);
            break;

        default:
            break;
    }
}

//==============================================================================
void QuillmarshAudioProcessorEditor::showSavePresetDialog()
{
    // One at a time: a second request brings the open one forward.
    if (savePresetDialog != nullptr)
    {
        savePresetDialog->toFront (true);
        return;
    }

    savePresetDialog = makeDialog ("Save User Preset", "Enter a name for your custom preset:", compressorLookAndFeel);
    savePresetDialog->addTextEditor ("presetName", "My Custom Setting", "Preset Name:", false);

    if (auto* nameEditor = savePresetDialog->getTextEditor ("presetName"))
    {
        nameEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff181818));
        nameEditor->setColour (juce::TextEditor::textColourId, juce::Colours::white);
        nameEditor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff374151));
        nameEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff00d2ff));
        // First in the dialog's focus order, with its buttons (which the dialog puts
        // first): under a window manager the dialog's window gets the input focus
        // only after it is mapped, later than the request below, and the dialog then
        // gives the keys to the first control in that order.
        nameEditor->setExplicitFocusOrder (1);
    }

    savePresetDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    savePresetDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    savePresetDialog->enterModalState (true,
                                       completionOf (*this, savePresetDialog,
                                                     [] (QuillmarshAudioProcessorEditor& editor, int result)
                                                     { editor.savePresetDialogFinished (result); }),
                                       false);

    // The name is what the user came to type: it takes the keys, all selected.
    if (auto* nameEditor = savePresetDialog->getTextEditor ("presetName"))
        nameEditor->grabKeyboardFocus();
}

void QuillmarshAudioProcessorEditor::savePresetDialogFinished (int result)
{
    if (savePresetDialog == nullptr)
        return;

    savePresetDialog->setLookAndFeel (nullptr);

    if (result == 1)
    {
        // The name becomes a file name; the preset manager refuses blank names
        // and anything that would reach outside the presets folder.
        const auto name = savePresetDialog->getTextEditorContents ("presetName");

        if (name.isNotEmpty())
        {
            audioProcessor.presetManager.saveUserPreset (name);
            refreshPresetDisplay();
        }
    }

    savePresetDialog.reset();
}

//==============================================================================
void QuillmarshAudioProcessorEditor::launchFileChooser (
    const juce::String& title, int chooserFlags,
    void (QuillmarshAudioProcessorEditor::*completion) (const juce::FileChooser&))
{
    // Replacing the chooser closes one that is still open; its completion then
    // never comes.
    fileChooser = std::make_unique<juce::FileChooser> (title, audioProcessor.presetManager.getPresetsFolder(),
                                                       presetWildcard, useNativeFileChoosers);

    fileChooser->launchAsync (chooserFlags,
                              [safeEditor = juce::Component::SafePointer<QuillmarshAudioProcessorEditor> (this),
                               completion] (const juce::FileChooser& chooser)
                              {
                                  if (auto* editor = safeEditor.getComponent())
                                      (editor->*completion) (chooser);
                              });
}

void QuillmarshAudioProcessorEditor::exportConfiguration (const juce::FileChooser& chooser)
{
    exportConfigurationTo (chooser.getResult());
}

void QuillmarshAudioProcessorEditor::importConfiguration (const juce::FileChooser& chooser)
{
    importConfigurationFrom (chooser.getResult());
}

void QuillmarshAudioProcessorEditor::exportConfigurationTo (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    // Exact and case-sensitive: "x.QLMPRESET" becomes "x.qlmpreset" as well.
    const auto target = chosen.getFileExtension() == presetExtension ? chosen
                                                                      : chosen.withFileExtension (presetExtension);

    // The chooser asked about the file the user picked, not about the one the
    // extension turned it into.
    if (target != chosen && target.existsAsFile())
    {
        askBeforeReplacing (target);
        return;
    }

    audioProcessor.presetManager.saveStateToFile (target);
}

void QuillmarshAudioProcessorEditor::askBeforeReplacing (const juce::File& target)
{
    replaceFileDialog = makeDialog ("Replace Existing File?",
                                    "\"" + target.getFileName()
                                        + "\" already exists. Replace it with the current settings?",
                                    compressorLookAndFeel);
    replaceFileDialog->addButton ("Replace", 1, juce::KeyPress (juce::KeyPress::returnKey));
    replaceFileDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    replaceFileDialog->enterModalState (true,
                                        completionOf (*this, replaceFileDialog,
                                                      [target] (QuillmarshAudioProcessorEditor& editor, int result)
                                                      { editor.replaceFileDialogFinished (result, target); }),
                                        false);
}

void QuillmarshAudioProcessorEditor::replaceFileDialogFinished (int result, const juce::File& target)
{
    if (replaceFileDialog == nullptr)
        return;

    replaceFileDialog->setLookAndFeel (nullptr);
    replaceFileDialog.reset();

    if (result == 1)
        audioProcessor.presetManager.saveStateToFile (target);
}

void QuillmarshAudioProcessorEditor::importConfigurationFrom (const juce::File& chosen)
{
    if (! chosen.existsAsFile())
        return;

    auto& presets = audioProcessor.presetManager;

    if (presets.loadStateFromFile (chosen))
    {
        presets.currentPresetName = chosen.getFileNameWithoutExtension();
        presets.currentPresetIndex = -1;
        presets.currentPresetIsUser = false;
    }

    refreshPresetDisplay();
}

//==============================================================================
void QuillmarshAudioProcessorEditor::closePresetMenuAndDialogs()
{
    // A menu still open draws with the window's look-and-feel: it goes first. Its
    // completion comes later, finds no window and does nothing.
    if (presetMenuOpen)
        juce::PopupMenu::dismissAllActiveMenus();

    presetMenuOpen = false;

    for (auto* dialog : { &savePresetDialog, &replaceFileDialog })
    {
        if (*dialog != nullptr)
        {
            (*dialog)->setLookAndFeel (nullptr);
            dialog->reset();
        }
    }

    fileChooser.reset();
}
