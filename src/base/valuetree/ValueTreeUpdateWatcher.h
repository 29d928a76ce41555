#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vexa
{
/** Makes one call of any change to a component tree's structure: its children, an "id" or a "parentComponent". */
class ValueTreeUpdateWatcher final : private juce::ValueTree::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Changes made from here cause no further call. */
        virtual void valueTreeStructureChanged() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Gathers the changes of a scope into at most one call at its end. The watcher may be deleted meanwhile. */
    class ScopedDelay
    {
    public:
        explicit ScopedDelay (ValueTreeUpdateWatcher*);
        ~ScopedDelay();

    private:
        const juce::WeakReference<ValueTreeUpdateWatcher> watcher;

        JUCE_DECLARE_NON_COPYABLE (ScopedDelay)
    };

    ValueTreeUpdateWatcher (const juce::ValueTree&, Listener*);

    void update();

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { update(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { update(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { update(); }

    juce::ValueTree tree;
    const juce::WeakReference<Listener> listener;
    int numDelays = 0;
    bool pending = false, updating = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ValueTreeUpdateWatcher)
};
} // namespace vexa
