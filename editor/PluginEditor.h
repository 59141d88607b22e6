#pragma once

#include "editor/CachedArtwork.h"
#include "editor/CircuitStyleSlider.h"
#include "editor/MeteringReadings.h"
#include "editor/CompressionCurveComponent.h"
#include "editor/CompressorLookAndFeel.h"
#include "editor/DragGestureGuard.h"
#include "editor/MissedReleaseWatch.h"
#include "editor/RatioStepButton.h"
#include "editor/SegmentedSliderSwitch.h"
#include "editor/SmokePurpleLookAndFeel.h"
#include "editor/SpectrumVisualizer.h"
#include "editor/SteppedRatioSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_WINDOWS
    #include "editor/VBlankFallback.h"
#endif

#include <memory>

class QuillmarshAudioProcessor;

// The plug-in window, fixed at 1060 x 750: the preset bar, the spectrum chart,
// the dynamics and coloration panels with their knobs, and the metering
// station. Controls are bound to the parameters through attachments; the band
// limits are written by the band buttons and the chart's markers. A 16 ms timer
// polls the processor (it never calls the window) for the meters, the preset
// name, the auto-gain amount, the effective band limits and the analysis feeds.
//
// The members are declared in the order they must be built in, and torn down in
// reverse: the look-and-feels outlive every child, and every attachment goes
// before the control it binds. They are public so that the preset menu, the tests
// and the benchmark can reach the window's real parts.
class QuillmarshAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       public juce::Timer
{
public:
    explicit QuillmarshAudioProcessorEditor (QuillmarshAudioProcessor&);
    ~QuillmarshAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Writes "bandLow" and then "bandHigh" for the user, each in a gesture of its
    // own (the band buttons); the processor orders and clamps them when it reads
    // them. A marker on the chart writes only its own limit, in one gesture for
    // the user's whole drag.
    void setBandLimits (float lowHz, float highHz);

    // The FET / OPTO / TUBE shares under the style slider, for a style of 0..2.
    void updateStyleMixLabel (float styleValue);

    // SNAP restricts the user's moves of the style slider to the three whole
    // circuits; HYBRID lets them blend. Acts on the slider's mode only and
    // writes no parameter, whoever switched.
    void applyStyleSnapMode (bool snap);

    // The user's own switch to SNAP: the style moves to the nearest whole
    // circuit, written as one gesture.
    void putStyleOnNearestCircuit();

    // The preset bar's arrows: step through the factory presets and then the user
    // presets, wrapping at both ends.
    void selectPreviousPreset();
    void selectNextPreset();

    // The preset display's menu and what it opens: the save dialog and the export
    // and import choosers (editor/PresetMenu.cpp). The menu is rebuilt on every
    // click; its result is judged against the list sizes it was shown with.
    void showPresetMenu();
    juce::PopupMenu createPresetMenu();
    void handlePresetMenuResult (int resultId, int factoryCountShown, int userCountShown);
    void savePresetDialogFinished (int result);
    void exportConfiguration (const juce::FileChooser& chooser);
    void importConfiguration (const juce::FileChooser& chooser);
    // What the choosers' completions do with the file the user chose (an empty
    // file when they cancelled).
    void exportConfigurationTo (const juce::File& chosen);
    void importConfigurationFrom (const juce::File& chosen);

    QuillmarshAudioProcessor& audioProcessor;

    CompressorLookAndFeel compressorLookAndFeel;
    SmokePurpleLookAndFeel knobLookAndFeel;

    SpectrumVisualizer spectrumVisualizer;
    juce::TextButton chartEnableButton;
    juce::TextButton bandLowButton;
    juce::TextButton bandHighButton;
    juce::TextButton bandResetButton;

    CircuitStyleSlider styleSlider;
    SegmentedSliderSwitch styleModeSwitch { "HYBRID", "SNAP" };
    juce::Label compressorTypeLabel;
    juce::Label styleMixLabel;

    juce::TextButton bypassButton;
    std::unique_ptr<juce::Drawable> logoDrawable;

    juce::TextButton presetPrevButton;
    juce::TextButton presetDisplayButton;
    juce::TextButton presetNextButton;
    // The chooser of the last export or import, kept until the next one.
    std::unique_ptr<juce::FileChooser> fileChooser;
    // The preset menu's windows: the window owns its dialogs, so none of them can
    // outlive it, and it dismisses an open menu when it closes.
    std::unique_ptr<juce::AlertWindow> savePresetDialog;
    std::unique_ptr<juce::AlertWindow> replaceFileDialog;
    bool presetMenuOpen = false;
    // The platform's own file dialogs where it has them; tests use JUCE's.
    bool useNativeFileChoosers = true;

    juce::TextButton autoGainButton;
    RatioStepButton ratioStepButton;

    juce::Label colorationTitleLabel;
    juce::Label styleDescriptionLabel;
    juce::TextButton colorEnableButton;
    juce::TextButton colorDeltaButton;
    juce::Slider driveSlider, impactSlider, warmthSlider, toneSlider;
    juce::Label driveLabel, impactLabel, warmthLabel, toneLabel;

    juce::Slider thresholdSlider;
    SteppedRatioSlider ratioSlider;
    juce::Slider attackSlider, releaseSlider, kneeSlider, makeupSlider, mixSlider;
    CompressionCurveComponent curveDisplay;
    juce::Label thresholdLabel, ratioLabel, attackLabel, releaseLabel, kneeLabel, makeupLabel, mixLabel;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    std::unique_ptr<ButtonAttachment> bypassAttachment;
    std::unique_ptr<SliderAttachment> thresholdAttachment;
    std::unique_ptr<SliderAttachment> ratioAttachment;
    std::unique_ptr<SliderAttachment> attackAttachment;
    std::unique_ptr<SliderAttachment> releaseAttachment;
    std::unique_ptr<SliderAttachment> kneeAttachment;
    std::unique_ptr<SliderAttachment> makeupAttachment;
    std::unique_ptr<SliderAttachment> mixAttachment;
    std::unique_ptr<SliderAttachment> styleAttachment;
    std::unique_ptr<ButtonAttachment> styleLockAttachment;
    std::unique_ptr<ButtonAttachment> autoGainAttachment;
    std::unique_ptr<ButtonAttachment> colorEnableAttachment;
    std::unique_ptr<ButtonAttachment> colorDeltaAttachment;
    std::unique_ptr<ButtonAttachment> chartEnableAttachment;
    std::unique_ptr<SliderAttachment> colorDriveAttachment;
    std::unique_ptr<SliderAttachment> colorImpactAttachment;
    std::unique_ptr<SliderAttachment> colorWarmthAttachment;
    std::unique_ptr<SliderAttachment> colorToneAttachment;

    // What the metering station shows, smoothed by the timer from the processor's
    // block values: gain reduction in dB (positive), input and output linear peaks.
    float meterGainReductionDb = 0.0f;
    float meterInputLevel = 0.0f;
    float meterOutputLevel = 0.0f;
    // The metering station: the only part of the window the timer repaints.
    juce::Rectangle<int> meterArea;

    // Off, every repaint draws the artwork from its vector drawing again instead
    // of copying the kept pictures: the picture the kept ones must match.
    void setKeepsArtwork (bool shouldKeep);

private:
    void setupRotarySlider (juce::Slider& slider, juce::Label& caption, const juce::String& captionText,
                            const juce::String& unit, juce::Colour fillColour, juce::Colour captionColour);
    void updateCurveDisplay();
    // Writes a parameter for the user, in a gesture of its own; nothing when the
    // tree has no such parameter.
    void writeInOneGesture (const juce::String& parameterId, float plainValue);
    // The band limit a chart marker stands for, or null.
    juce::RangedAudioParameter* bandLimitParameter (int marker) const;
    void selectPresetAtOffset (int offset);
    void refreshPresetDisplay();
    void showSavePresetDialog();
    void askBeforeReplacing (const juce::File& target);
    void replaceFileDialogFinished (int result, const juce::File& target);
    void launchFileChooser (const juce::String& title, int chooserFlags,
                            void (QuillmarshAudioProcessorEditor::*completion) (const juce::FileChooser&));
    void closePresetMenuAndDialogs();
    void paintMeteringStation (juce::Graphics& g);
    void paintArtwork (juce::Graphics& g);
    void paintMeteringFrames (juce::Graphics& g);

    // A framed panel with a drop shadow, and a decorative screw head.
    static void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom,
                           juce::Colour outlineStart, juce::Colour outlineEnd, float cornerRadius, float thickness);
    static void drawScrew (juce::Graphics& g, float cx, float cy, float radius);

    // The metering station's artwork (everything there but the readings), kept
    // as a picture: the timer repaints the station on every tick.
    CachedArtwork meteringArtwork { true };
    // What the station showed after the last tick: the next tick repaints only
    // what differs from it.
    MeteringReadings lastTickReadings = MeteringReadings::of (0.0f, 0.0f, 0.0f, 0);

#if JUCE_WINDOWS
    // Paints the window from the timer where the display's refresh signal, which
    // JUCE waits for on Windows, never arrives.
    VBlankFallback vBlankFallback { *this };
#endif

    // Finishes a drag whose button release never reached the window (it was
    // hidden or closed while the button was held).
    MissedReleaseWatch missedReleases { *this };

    // Holds the gesture of a band marker's drag, and ends the gesture of a knob
    // or marker still held when the window closes. Declared last, so it goes
    // first, before the attachments.
    DragGestureGuard dragGestures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmarshAudioProcessorEditor)
};

// A band limit as the band buttons show it: "120 Hz", "6.0 kHz", "12.345 kHz".
juce::String formatFrequency (float hz);
