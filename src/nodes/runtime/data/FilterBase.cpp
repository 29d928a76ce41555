/*
 * Keeps a node listed as a coefficient source of the filter object in its slot. The pointer
 * changes under displayLock, while leaving the old object's list and joining the new one follow
 * outside it.
 */
#include "nodes/runtime/data/FilterBase.h"

namespace nodalis::data
{
using vexa::FilterDataObject;
using vexa::SpinReadWriteLock;

void filter_base::setExternalData (const plyx::ExternalData& data, int)
{
    auto* object = dynamic_cast<FilterDataObject*> (data.obj);
    FilterDataObject::Ptr previous;

    {
        const SpinReadWriteLock::ScopedWriteLock guard (displayLock);
        previous = std::exchange (display, object);
    }

    // The old object is still referenced by previous, so it lives until the node is off its list.
    FilterDataObject::removeCoefficientProvider (this, previous.get());
    FilterDataObject::addCoefficientProvider (this, object);

    if (object != nullptr && sampleRate > 0.0)
        object->setSampleRate (sampleRate);
}

void filter_base::setDisplaySampleRate (double newSampleRate)
{
    // Stored before the lock is taken: a rebinding that runs meanwhile either reads this rate or
    // has its new object set below.
    sampleRate = newSampleRate;

    if (const SpinReadWriteLock::ScopedReadLock guard (displayLock); display != nullptr)
        display->setSampleRate (newSampleRate);
}

void filter_base::sendCoefficientUpdateMessage()
{
    if (const SpinReadWriteLock::ScopedTryReadLock guard (&displayLock); guard && display != nullptr)
        display->sendCoefficientUpdateMessage (this);
}
} // namespace nodalis::data
