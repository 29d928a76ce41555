#include "data/ComplexDataUIBase.h"

namespace vexa
{
void ComplexDataUIBase::SourceWatcher::setNewSource (ComplexDataUIBase* newSource)
{
    if (newSource == currentSource.get())
        return;

    listeners.call ([&] (SourceListener& listener) { listener.sourceHasChanged (currentSource, newSource); });
    currentSource = newSource;
}
} // namespace vexa
