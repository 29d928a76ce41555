/*
 * Turns cable values into OSC messages of one float, addressed by the sender's domain followed by
 * the cable's id. addCableTarget builds a target, hooks it onto the cable and keeps it until the
 * sender goes. A value from the audio thread is parked in an atomic and sent by a job on the
 * message thread; from other threads it goes out at once.
 */
#include "nodes/graph/routing/VexaOSCSender.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/LockFreeDispatcher.h"
#include "nodes/graph/routing/OSCConnectionData.h"

namespace nodalis::routing
{
VexaOSCSender::OSCCableTarget::OSCCableTarget (VexaOSCSender& owner, GlobalRoutingManager::Cable& target)
    : sender (&owner), cable (&target), address (owner.getDomain() + target.id), pattern (address)
{
    // Without connection data, or an entry for this id, the range keeps its default.
    if (auto* m = owner.getManager())
        if (auto data = m->getOSCConnectionData())
            for (const auto& parameter : data->parameters)
                if (parameter.id == target.id)
                    range = parameter.range;
}

VexaOSCSender::OSCCableTarget::~OSCCableTarget() { cable->disconnectTarget (this); }

void VexaOSCSender::OSCCableTarget::sendValue (double value)
{
    auto* s = sender.get();
    auto* m = s != nullptr ? s->getManager() : nullptr;
    auto* controller = m != nullptr ? m->getController() : nullptr;

    // A socket is no business of the audio thread.
    if (controller == nullptr || controller->getKillStateHandler().getCurrentThread() != vexa::TargetThread::AudioThread)
        return send (value);

    // Stored before the flag is raised, so a job that is already waiting picks up this value.
    pendingValue = value;

    // Only the call that finds the flag down posts a job: 0.1, 0.2 and 0.3 arriving before it runs
    // make one message, from 0.3.
    if (! sendPending.exchange (true))
        controller->getLockFreeDispatcher().postToMessageThread (this,
                                                                 [] (vexa::Dispatchable* object)
                                                                 {
                                                                     auto& target = *static_cast<OSCCableTarget*> (object);
                                                                     // Lowered before the value is read, so a value
                                                                     // stored after the read posts a new job. The other
                                                                     // way round it could stay unsent.
                                                                     target.sendPending = false;
                                                                     target.send (target.pendingValue.load());
                                                                     return vexa::Dispatchable::Status::OK;
                                                                 });
}

void VexaOSCSender::OSCCableTarget::send (double value)
{
    // A failed send is dropped: the next value tries again.
    if (auto* s = sender.get())
        s->send (juce::OSCMessage (pattern, (float) range.fromNormalised (value)));
}

VexaOSCSender::VexaOSCSender (const juce::String& domainToUse, const juce::String& url, int port, GlobalRoutingManager& owner)
    : OSCBase (owner), domain (domainToUse), targetURL (url), targetPort (port)
{
    isConnected = connect (targetURL, targetPort);
}

VexaOSCSender::~VexaOSCSender()
{
    // The targets leave their cables while the sender can still be asked for.
    cableTargets.clear();
    masterReference.clear();
    disconnect();
}

void VexaOSCSender::addCableTarget (GlobalRoutingManager::Cable& cable)
{
    std::unique_ptr<OSCCableTarget> target;

    try
    {
        target = std::make_unique<OSCCableTarget> (*this, cable);
    }
    catch (const juce::OSCFormatError& error)
    {
        if (auto* m = manager.get())
            m->reportError ("Can't send the cable " + cable.id + " over OSC: " + error.description);

        return;
    }

    // The cable gets a raw pointer; the list owns the target, whose destructor takes it off the
    // cable.
    cable.connectTarget (target.get());
    cableTargets.push_back (std::move (target));
}
} // namespace nodalis::routing
