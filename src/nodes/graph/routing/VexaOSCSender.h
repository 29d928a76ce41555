#pragma once

#include "base/values/ParameterRange.h"
#include "core/controller/Dispatchable.h"
#include "nodes/graph/routing/GlobalRoutingManager.h"

#include <juce_osc/juce_osc.h>

namespace nodalis::routing
{
/** Sends cable values and script messages to one host and port, each under the connection's domain. */
class VexaOSCSender final : public GlobalRoutingManager::OSCBase, public juce::OSCSender
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<VexaOSCSender>;

    /** Hangs on one cable and sends each of its values, mapped by the connection's range for that cable, as one float. */
    class OSCCableTarget final : public GlobalRoutingManager::CableTargetBase, private vexa::Dispatchable
    {
    public:
        /** Throws the juce::OSCFormatError of an id that makes no OSC address. */
        OSCCableTarget (VexaOSCSender&, GlobalRoutingManager::Cable&);
        ~OSCCableTarget() override;

        void selectCallback (juce::Component*) override {}
        juce::String getTargetId() const override { return "OSC Output"; }
        /** On the audio thread the value goes out from the message thread: the last of those that came meanwhile. */
        void sendValue (double value) override;
        juce::Path getTargetIcon() const override { return {}; }

        VexaOSCSender* getSender() const { return sender.get(); }
        const juce::String& getAddress() const noexcept { return address; }
        const vexa::ParameterRange& getRange() const noexcept { return range; }

    private:
        void send (double value);

        juce::WeakReference<VexaOSCSender> sender;
        std::atomic<double> pendingValue { 0.0 };
        std::atomic<bool> sendPending { false };
        const GlobalRoutingManager::Cable::Ptr cable;
        const juce::String address;
        const juce::OSCAddressPattern pattern;
        vexa::ParameterRange range;
    };

    /** Connects at once; isConnected tells whether that worked. */
    VexaOSCSender (const juce::String& domain, const juce::String& targetURL, int targetPort, GlobalRoutingManager&);
    ~VexaOSCSender() override;

    bool matches (const juce::String& url, int port) const override { return port == targetPort && url == targetURL; }

    const juce::String& getDomain() const noexcept { return domain; }

    /** Gives the cable an output of this sender. An id that makes no OSC address is reported, and the cable left alone. */
    void addCableTarget (GlobalRoutingManager::Cable&);

    GlobalRoutingManager* getManager() const { return manager.get(); }

private:
    const juce::String domain, targetURL;
    const int targetPort;
    std::vector<std::unique_ptr<OSCCableTarget>> cableTargets;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VexaOSCSender)
};
} // namespace nodalis::routing
