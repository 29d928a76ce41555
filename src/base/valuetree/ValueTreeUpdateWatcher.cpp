#include "base/valuetree/ValueTreeUpdateWatcher.h"

namespace vexa
{
ValueTreeUpdateWatcher::ScopedDelay::ScopedDelay (ValueTreeUpdateWatcher* delayed) : watcher (delayed)
{
    // Counted, so that an inner scope's end does not reopen the outer one to a call for each of its further changes.
    if (watcher != nullptr)
        ++watcher->numDelays;
}

ValueTreeUpdateWatcher::ScopedDelay::~ScopedDelay()
{
    if (watcher != nullptr && --watcher->numDelays == 0 && watcher->pending)
        watcher->update();
}

ValueTreeUpdateWatcher::ValueTreeUpdateWatcher (const juce::ValueTree& watched, Listener* l) : tree (watched), listener (l)
{
    tree.addListener (this);
}

void ValueTreeUpdateWatcher::update()
{
    if (updating)
        return;

    pending = numDelays > 0;

    if (pending || listener == nullptr)
        return;

    const juce::WeakReference<ValueTreeUpdateWatcher> alive (this);
    updating = true;
    listener->valueTreeStructureChanged();

    if (alive != nullptr)
        updating = false;
}

void ValueTreeUpdateWatcher::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id)
{
    // Made once, so that each of the layout's many property changes is told apart by a pointer comparison.
    static const juce::Identifier componentId ("id"), parentComponent ("parentComponent");

    if (id == componentId || id == parentComponent)
        update();
}
} // namespace vexa
