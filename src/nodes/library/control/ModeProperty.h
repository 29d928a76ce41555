#pragma once

#include "nodes/runtime/properties/NodeProperty.h"

#include <functional>
#include <span>

namespace nodalis::control::pimpl
{
/** The "Mode" property of a logic, and the index of its text in the logic's names. A text that is not among them gives
    -1, or, for a logic that keeps its mode, changes nothing.
*/
class mode_property
{
public:
    enum class Unknown
    {
        noMode,
        keepMode
    };

    mode_property (std::span<const char* const> modeNames, int initialIndex, Unknown whenUnknown = Unknown::noMode)
        : names (modeNames), modeProperty ("Mode", names[(size_t) initialIndex]), mode (initialIndex), unknown (whenUnknown)
    {
    }

    /** Binds the property to the node's, and takes its text. */
    void initialise (NodeContext& context)
    {
        modeProperty.setChangeCallback (
            [this] (const juce::Identifier& id, const juce::var& value)
            {
                setMode (id, value);

                if (onModeChange)
                    onModeChange();
            });
        modeProperty.initialise (context);
    }

    void setMode (const juce::Identifier&, const juce::var& value) noexcept
    {
        const auto text = value.toString();
        const auto found = std::find (names.begin(), names.end(), text);

        if (found != names.end())
            mode = (int) (found - names.begin());
        else if (unknown == Unknown::noMode)
            mode = -1;
    }

    int getMode() const noexcept { return mode; }

    /** Called after each change of the property's text, once bound. */
    std::function<void()> onModeChange;

private:
    const std::span<const char* const> names;

public:
    NodePropertyT<juce::String> modeProperty;

private:
    std::atomic<int> mode;
    const Unknown unknown;
};
} // namespace nodalis::control::pimpl
