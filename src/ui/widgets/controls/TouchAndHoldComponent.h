#pragma once

#include "base/platform/DeviceSimulator.h"

#include <juce_events/juce_events.h>

namespace vexa
{
/** Mixed into a control that answers a finger resting on it for a second. On the desktop it never does. */
class TouchAndHoldComponent
{
public:
    virtual ~TouchAndHoldComponent() = default;

    virtual void touchAndHold (juce::Point<int> pressPosition) = 0;

    void setTouchAndHoldEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }

    // The control calls these from its mouse handlers.
    void startTouch (juce::Point<int> position)
    {
        if (! enabled || DeviceSimulator::getDeviceType() == DeviceSimulator::DeviceType::Desktop)
            return;

        // A new press has not moved yet, however far the last one went.
        timer.position = position;
        timer.distance = 0.0f;
        timer.startTimer (1000);
    }

    void setDragDistance (float distance) noexcept { timer.distance = distance; }
    void abortTouch() { timer.stopTimer(); }

private:
    struct UpdateTimer final : juce::Timer
    {
        explicit UpdateTimer (TouchAndHoldComponent& component) : owner (component) {}

        void timerCallback() override
        {
            stopTimer();

            if (distance < 8.0f)
                owner.touchAndHold (position);
        }

        TouchAndHoldComponent& owner;
        juce::Point<int> position;
        float distance = 0.0f;
    };

    UpdateTimer timer { *this };
    bool enabled = true;
};
} // namespace vexa
