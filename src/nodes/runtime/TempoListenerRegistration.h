#pragma once

#include "base/tempo/TempoListener.h"
#include "nodes/runtime/PrepareSpecs.h"

namespace nodalis
{
/** Lets a node follow the tempo of its network, which passes it on through the DllBoundaryTempoSyncer of its PolyHandler.

    A node holds one of these as a member and calls registerAt() from prepare(): the first specs whose handler carries a
    syncer register the listener, which is brought up to date at once; later ones change nothing. The listener is removed
    when this goes, also if the syncer went first. Neither is for the audio thread.
*/
class TempoListenerRegistration
{
public:
    explicit TempoListenerRegistration (vexa::TempoListener& listenerToRegister) noexcept : listener (listenerToRegister) {}
    ~TempoListenerRegistration();

    void registerAt (const PrepareSpecs&);
    bool isRegistered() const noexcept { return syncer != nullptr; }

private:
    vexa::TempoListener& listener;
    juce::WeakReference<vexa::TempoListener> syncer;

    JUCE_DECLARE_NON_COPYABLE (TempoListenerRegistration)
};
} // namespace nodalis
