/*
 * Keeps the active clone count and tells listeners of a change on the calling thread. Edits of the
 * list hold the write lock, while the notification only tries the read lock and so does not wait
 * for them.
 */
#include "nodes/runtime/containers/CloneManager.h"

namespace nodalis::wrap
{
void clone_manager::addNumClonesListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const vexa::SpinReadWriteLock::ScopedWriteLock guard (listenerLock);
    // Erasing an earlier entry first keeps a listener that is added twice from being told twice;
    // entries whose listener has gone are dropped too.
    std::erase_if (listeners, [listener] (const auto& l) { return l.get() == nullptr || l.get() == listener; });
    listeners.emplace_back (listener);
}

void clone_manager::removeNumClonesListener (Listener* listener)
{
    const vexa::SpinReadWriteLock::ScopedWriteLock guard (listenerLock);
    std::erase_if (listeners, [listener] (const auto& l) { return l.get() == nullptr || l.get() == listener; });
}

void clone_manager::setNumClones (int newNumClones)
{
    // With 4 stored, setting 4 ends here, while 6 is stored and told.
    if (numClones.exchange (newNumClones) == newNumClones)
        return;

    // A listener that is being added or removed misses this count; the container tells it again on connection.
    if (const vexa::SpinReadWriteLock::ScopedTryReadLock guard (&listenerLock); guard)
        for (const auto& listener : listeners)
            if (auto* l = listener.get())
                l->numClonesChanged (newNumClones);
}
} // namespace nodalis::wrap
