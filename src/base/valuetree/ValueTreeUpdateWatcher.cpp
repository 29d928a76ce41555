#include "base/valuetree/ValueTreeUpdateWatcher.h"

namespace vexa
{
ValueTreeUpdateWatcher::ScopedDelay::ScopedDelay (ValueTreeUpdateWatcher* delayed) : watcher (delayed)
{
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
    if (id == juce::StringRef ("id") || id == juce::StringRef ("parentComponent"))
        update();
}
} // namespace vexa
