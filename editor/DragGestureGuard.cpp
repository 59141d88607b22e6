/*
 * Records, through slider listener callbacks, which watched slider is between drag start and drag
 * end, and separately keeps the parameters whose gestures the window opened through beginDrag. The
 * destructor detaches from every watched slider and closes only the gestures still open: one per
 * watched slider flagged as dragging and one per parameter left in ownDrags.
 */
#include "editor/DragGestureGuard.h"

#include <algorithm>

DragGestureGuard::~DragGestureGuard()
{
    for (auto& entry : watched)
    {
        // Detached first, so that a slider outliving the guard makes no further callbacks into it.
        entry.slider->removeListener (this);

        if (entry.dragging)
            entry.parameter->endChangeGesture();
    }

    for (auto* parameter : ownDrags)
        parameter->endChangeGesture();
}

void DragGestureGuard::watch (juce::Slider& slider, juce::AudioProcessorParameter& parameter)
{
    watched.push_back ({ &slider, &parameter, false });
    slider.addListener (this);
}

void DragGestureGuard::beginDrag (juce::AudioProcessorParameter& parameter)
{
    // A repeated beginDrag for the same parameter returns here, so one endDrag always balances it.
    if (std::find (ownDrags.begin(), ownDrags.end(), &parameter) != ownDrags.end())
        return;

    ownDrags.push_back (&parameter);
    parameter.beginChangeGesture();
}

void DragGestureGuard::endDrag (juce::AudioProcessorParameter& parameter)
{
    const auto found = std::find (ownDrags.begin(), ownDrags.end(), &parameter);

    if (found == ownDrags.end())
        return;

    ownDrags.erase (found);
    parameter.endChangeGesture();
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
    // Returns nullptr for a slider never passed to watch, and both drag callbacks then do nothing.
    return found != watched.end() ? &*found : nullptr;
}
