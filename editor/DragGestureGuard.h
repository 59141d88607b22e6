#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// A knob's drag opens a change gesture on its parameter (its attachment begins
// one when the drag starts) and closes it when the mouse button is released; so
// does a band marker's drag (the window writes the limit itself, through the
// guard). When the window closes while a knob or a marker is still held, that
// release never reaches it, and a host left inside a gesture goes on writing
// touch automation. The guard follows the drags of the sliders it watches and
// holds the gestures of the window's own drags and, when it goes away, ends the
// gesture of every drag still in progress; the values the drag wrote stay. It
// must go before the attachments do (the editor declares it after them), while
// the sliders are still there.
class DragGestureGuard : private juce::Slider::Listener
{
public:
    DragGestureGuard() = default;
    ~DragGestureGuard() override;

    // The slider must outlive the guard.
    void watch (juce::Slider& slider, juce::AudioProcessorParameter& parameter);

    // A drag that the window writes to a parameter itself: beginDrag opens the
    // parameter's gesture (once, however often it is called before endDrag),
    // endDrag closes it (nothing when none is open). The parameter must outlive
    // the guard.
    void beginDrag (juce::AudioProcessorParameter& parameter);
    void endDrag (juce::AudioProcessorParameter& parameter);

private:
    struct WatchedSlider
    {
        juce::Slider* slider = nullptr;
        juce::AudioProcessorParameter* parameter = nullptr;
        bool dragging = false;
    };

    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    WatchedSlider* find (juce::Slider* slider);

    std::vector<WatchedSlider> watched;
    std::vector<juce::AudioProcessorParameter*> ownDrags;

    JUCE_DECLARE_NON_COPYABLE (DragGestureGuard)
};
