/*
 * Keeps a list of filter sources with the last response that each gave, and answers displays from
 * those copies. Sources are added and removed under the write side of the data lock. A change is
 * sent as a display-index event; the object listens to its own events and asks the sources again
 * when one arrives, so readers don't call into a filter themselves.
 */
#include "data/FilterDataObject.h"

namespace vexa
{
FilterDataObject::FilterDataObject() { getUpdater().addEventListener (this); }
FilterDataObject::~FilterDataObject() { getUpdater().removeEventListener (this); }

bool FilterDataObject::addCoefficientProvider (Broadcaster* source, ComplexDataUIBase* object)
{
    auto* data = dynamic_cast<FilterDataObject*> (object);

    if (data == nullptr || source == nullptr)
        return false;

    const SpinReadWriteLock::ScopedWriteLock guard (data->getDataLock());

    // A full list says so: a source that is not listed, told it was, would wait for a display that never shows it.
    if (data->indexOf (source) >= 0 || data->providers.size() == maxNumProviders)
        return false;

    // The response starts empty. The message that follows makes onComplexDataEvent() fetch it.
    data->providers.push_back ({ source, {} });
    data->sendDisplayIndexMessage ((float) (data->providers.size() - 1));
    return true;
}

bool FilterDataObject::removeCoefficientProvider (Broadcaster* source, ComplexDataUIBase* object)
{
    auto* data = dynamic_cast<FilterDataObject*> (object);

    if (data == nullptr)
        return false;

    const SpinReadWriteLock::ScopedWriteLock guard (data->getDataLock());
    const auto index = data->indexOf (source);

    if (index < 0)
        return false;

    // Filling the gap with the last entry avoids shifting the rest, but changes the order:
    // removing A from A, B, C leaves C, B. An index kept from before may then mean another source.
    data->providers[(size_t) index] = data->providers.back();
    data->providers.pop_back();
    return true;
}

void FilterDataObject::sendCoefficientUpdateMessage (const Broadcaster* source)
{
    // While the list is being changed the position is unknown. Listeners refresh every entry, so any will do.
    const SpinReadWriteLock::ScopedTryReadLock guard (&getDataLock());

    // An unlisted source gives -1 and sends nothing.
    if (const auto index = guard ? indexOf (source) : 0; index >= 0)
        sendDisplayIndexMessage ((float) index);
}

int FilterDataObject::getNumProviders() const noexcept
{
    const SpinReadWriteLock::ScopedReadLock guard (getDataLock());
    return (int) providers.size();
}

FilterDisplayCoefficients FilterDataObject::getProviderCoefficients (int index) const noexcept
{
    const SpinReadWriteLock::ScopedReadLock guard (getDataLock());
    // The data lock keeps the list in place, but responses are replaced under its read side too,
    // so copying one needs this second lock.
    const std::scoped_lock responseGuard (responseLock);
    return juce::isPositiveAndBelow (index, (int) providers.size()) ? providers[(size_t) index].response : FilterDisplayCoefficients();
}

void FilterDataObject::setSampleRate (double newSampleRate)
{
    // The exchange yields the old rate, so setting the same rate again sends nothing. The number
    // sent merely triggers the refresh, since onComplexDataEvent() ignores it.
    if (sampleRate.exchange (newSampleRate) != newSampleRate)
        sendDisplayIndexMessage ((float) newSampleRate);
}

void FilterDataObject::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    if (type != ComplexDataUIUpdaterBase::EventType::DisplayIndex)
        return;

    const SpinReadWriteLock::ScopedReadLock guard (getDataLock());

    for (auto& provider : providers)
        if (const auto* source = provider.source.get())
        {
            // Ask the source before taking the spin lock, which is then held just for the copy. An
            // entry whose source has been deleted is skipped and keeps its last response.
            const auto response = source->getApproximateCoefficients();
            const std::scoped_lock responseGuard (responseLock);
            provider.response = response;
        }
}

// Callers hold the data lock, on either side.
int FilterDataObject::indexOf (const Broadcaster* source) const noexcept
{
    const auto found =
        std::find_if (providers.begin(), providers.end(), [source] (const auto& entry) { return entry.source.get() == source; });
    return found != providers.end() ? (int) (found - providers.begin()) : -1;
}
} // namespace vexa
