#include "core/processors/HostModulationProvider.h"

namespace vexa
{
HostModulationProvider::~HostModulationProvider() = default;

void HostModulationProvider::addHostModulationListener (Listener& listener)
{
    const SpinReadWriteLock::ScopedWriteLock guard (listenerLock);

    if (std::find (listeners.begin(), listeners.end(), &listener) == listeners.end())
        listeners.push_back (&listener);
}

void HostModulationProvider::removeHostModulationListener (Listener& listener)
{
    const SpinReadWriteLock::ScopedWriteLock guard (listenerLock);
    std::erase (listeners, &listener);
}

void HostModulationProvider::sendHostBlockLengthChange (int numSamples) noexcept
{
    // A listener that comes or goes at this moment misses the change; readers take the length up again when prepared.
    const SpinReadWriteLock::ScopedTryReadLock guard (&listenerLock);

    if (! guard)
        return;

    for (auto* listener : listeners)
        listener->hostBlockLengthChanged (numSamples);
}

void HostModulationProvider::sendHostSourcesMoved (std::span<const int> newIndexOf) noexcept
{
    // Waits for a listener that comes or goes, which would otherwise go on reading a source by its old place.
    const SpinReadWriteLock::ScopedReadLock guard (listenerLock);

    for (auto* listener : listeners)
        listener->hostSourcesMoved (newIndexOf);
}
} // namespace vexa
