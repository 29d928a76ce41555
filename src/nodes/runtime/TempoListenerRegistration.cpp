/*
 * Adds a listener to the tempo syncer found through the specs, and removes it on destruction if
 * that syncer can still be reached. Once registered, further calls to registerAt() change nothing.
 */
#include "nodes/runtime/TempoListenerRegistration.h"

#include "nodes/runtime/DllBoundaryTempoSyncer.h"
#include "nodes/runtime/voices/PolyHandler.h"

namespace nodalis
{
using plyx::Types::DllBoundaryTempoSyncer;

TempoListenerRegistration::~TempoListenerRegistration()
{
    if (auto* target = syncer.get())
        static_cast<DllBoundaryTempoSyncer*> (target)->removeTempoListener (&listener);
}

void TempoListenerRegistration::registerAt (const PrepareSpecs& specs)
{
    if (isRegistered() || specs.polyHandler == nullptr)
        return;

    if (auto* target = specs.polyHandler->getTempoSyncer())
    {
        syncer = target;
        // Calls the listener before it returns, so the listener must be ready by now.
        target->addTempoListener (&listener);
    }
}
} // namespace nodalis
