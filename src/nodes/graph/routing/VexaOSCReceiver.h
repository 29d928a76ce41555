#pragma once

#include "nodes/graph/routing/GlobalRoutingManager.h"

#include <juce_osc/juce_osc.h>

#include <mutex>

namespace nodalis::routing
{
/** Turns the OSC messages that arrive at one address and port into cable values: a message to the domain followed by
    "/cutoff" sets the cable "/cutoff". It listens only on the address it is given, on a thread of its own.
*/
class VexaOSCReceiver final : public GlobalRoutingManager::OSCBase, public juce::OSCReceiver
{
public:
    /** Binds at once; isConnected tells whether that worked. An empty address listens on every interface. */
    VexaOSCReceiver (const juce::String& domain, const juce::String& sourceURL, int port, GlobalRoutingManager&);
    ~VexaOSCReceiver() override;

    bool matches (const juce::String& url, int port) const override { return port == sourcePort && url == domain; }

    /** The cable ids that a message's arguments go to: the address after the root, with "[index]" for each argument
        when there are several, and none without arguments.
    */
    static juce::StringArray getCableIds (const juce::OSCMessage&, const juce::String& rootAddress);

    /** Tells the manager's error handler about a packet that could not be read. */
    void reportParseError (const char* data, int size) const;

    const juce::DatagramSocket& getSocket() const noexcept { return socket; }

    using MessageListener = juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>;

    /** Also told of each message and bundle, on the receiver's thread. Unlike JUCE's own list this one may change while
        messages arrive: once removeMessageListener() returns, the listener is not called any more.
    */
    void addMessageListener (MessageListener*);
    void removeMessageListener (MessageListener*);

    /** Receiver thread. */
    void handleMessage (const juce::OSCMessage&);
    void handleBundle (const juce::OSCBundle&);

private:
    class InternalListener;

    void handleArgument (GlobalRoutingManager&, const juce::String& cableId, const juce::OSCArgument&);

    const juce::String domain;
    const int sourcePort;
    juce::DatagramSocket socket;
    std::unique_ptr<InternalListener> listener;

    std::mutex messageListenerLock;
    std::vector<MessageListener*> messageListeners;
};
} // namespace nodalis::routing
