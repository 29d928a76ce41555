#pragma once

#include "base/containers/CallbackList.h"

#include <juce_core/juce_core.h>

namespace vexa
{
/** A CallbackList of listeners that may be deleted without leaving it, on the thread that calls them. */
template <typename Listener>
class WeakListenerList
{
public:
    /** Does nothing for a listener that is already there. */
    void add (Listener* listener)
    {
        remove (nullptr);

        if (listener != nullptr)
            list.addIfAbsent (listener);
    }

    void remove (const Listener* listener)
    {
        list.removeIf ([listener] (const auto& entry) { return entry.get() == listener || entry.get() == nullptr; });
    }

    void clear() { list.clear(); }
    bool isEmpty() const noexcept { return list.isEmpty(); }
    int size() const noexcept { return list.size(); }

    /** An expired entry is skipped, and goes at the next add or remove: taken out here, a walk would allocate and free. */
    template <typename Function>
    void call (Function&& function) const
    {
        list.forEach (
            [&] (const auto& entry)
            {
                if (auto* listener = entry.get())
                    function (*listener);
            });
    }

private:
    CallbackList<juce::WeakReference<Listener>> list;
};
} // namespace vexa
