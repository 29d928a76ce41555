#pragma once

#include "data/ComplexDataUIBase.h"

#include <gtest/gtest.h>

namespace vexa::test
{
/** Writes down an object's events, and ticks its pooled updater by hand. */
class EventLog final : private ComplexDataUIUpdaterBase::EventListener
{
public:
    explicit EventLog (ComplexDataUIBase& object)
    {
        updater.stopTimer();
        object.setGlobalUIUpdater (&updater);
        object.getUpdater().addEventListener (this);
    }

    /** What has arrived since the last call, as in "change 3, index 0.5". */
    std::string take() { return std::exchange (entries, {}).joinIntoString (", ").toStdString(); }

    std::string tick()
    {
        updater.timerCallback();
        return take();
    }

private:
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override
    {
        const juce::String name = std::array { "idle", "index", "change", "redirected" }[(size_t) type];
        entries.add (value.isVoid() ? name : name + juce::String::formatted (" %g", (double) value));
    }

    PooledUIUpdater updater;
    juce::StringArray entries;
};

/** Texts that are no list of floats, or that claim more than they hold. */
inline const juce::StringArray garbageTexts { "hello", "3.AAAA", "2000000000.AAAA", "-5.AAAA", "64.", "." };
} // namespace vexa::test
