#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The circuit-style slider: 0 is FET, 1 OPTO, 2 TUBE, and values between blend
// two neighbouring circuits. With whole circuits only (SNAP), every value a user
// gesture proposes (drag, the framework's own wheel handling) lands on the
// nearest circuit, and the slider's interval reads 1, which is what its
// look-and-feel draws by. A value set through the slider's accessibility
// interface (a screen reader, UI Automation) is the user's too and lands on a
// whole circuit alike. A value set by the program, the attachment or host
// automation is never snapped: a blend that the host, a preset or a restored
// state sets while SNAP is on shows as that blend, since it is what the audio
// runs.
class CircuitStyleSlider : public juce::Slider
{
public:
    CircuitStyleSlider() = default;
    ~CircuitStyleSlider() override = default;

    // Sets the range 0..2: blending at the style parameter's own step, or whole
    // circuits only for the user's gestures. Keeps the current value.
    void setWholeCircuitsOnly (bool wholeOnly);
    bool isWholeCircuitsOnly() const noexcept { return wholeCircuitsOnly; }

    double snapValue (double attemptedValue, DragMode dragMode) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    bool wholeCircuitsOnly = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CircuitStyleSlider)
};
