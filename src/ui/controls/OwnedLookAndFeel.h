#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** A member that owns its component's look-and-feel, and takes it off the component before deleting it. */
class OwnedLookAndFeel
{
public:
    explicit OwnedLookAndFeel (juce::Component& user) : component (user) {}

    ~OwnedLookAndFeel()
    {
        if (owned != nullptr)
            reset (nullptr);
    }

    void reset (std::unique_ptr<juce::LookAndFeel> next)
    {
        component.setLookAndFeel (next.get());
        owned = std::move (next);
    }

private:
    juce::Component& component;
    std::unique_ptr<juce::LookAndFeel> owned;
};
} // namespace vexa
