#include "data/ComplexDataUIBase.h"

namespace vexa
{
void ComplexDataUIBase::SourceWatcher::setNewSource (ComplexDataUIBase* newSource)
{
    if (newSource == currentSource.get())
        return;

    // The reference is made before the listeners hear of the source: one that takes it up on another thread then
    // finds the object's reference master made, rather than making it at the same time as this thread.
    const juce::WeakReference<ComplexDataUIBase> next (newSource);
    listeners.call ([&] (SourceListener& listener) { listener.sourceHasChanged (currentSource, newSource); });
    currentSource = next;
}
} // namespace vexa
