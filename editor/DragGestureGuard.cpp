#include "editor/DragGestureGuard.h"

#include <algorithm>

DragGestureGuard::~DragGestureGuard()
{
    for (auto& entry : watched)
    {
        entry.slider->removeListener (this);

        if (entry.dragging)
            entry.parameter->endChangeGesture();
    }
}

void DragGestureGuard::watch (juce::Slider& slider, juce::AudioProcessorParameter& parameter)
{
    watched.push_back ({ &slider, &parameter, false });
    slider.addListener (this);
}

void DragGestureGuard::sliderDragStarted (juce::Slider* slider)
{
    if (auto* entry = find (slider))
        entry->dragging = true;
}

void DragGestureGuard::sliderDragEnded (juce::Slider* slider)
{
    if (auto* entry = find (slider))
        entry->dragging = false;
}

DragGestureGuard::WatchedSlider* DragGestureGuard::find (juce::Slider* slider)
{
    const auto found = std::find_if (watched.begin(), watched.end(),
                                     [slider] (const WatchedSlider& entry) { return entry.slider == slider; });
    return found != watched.end() ? &*found : nullptr;
}
