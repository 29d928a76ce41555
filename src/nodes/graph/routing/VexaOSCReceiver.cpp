/*
 * Receives OSC messages on a bound socket and turns their arguments into values for global cables.
 * The internal listener first hands a message to handleMessage, which checks the domain and forms
 * one cable id for each argument, and then to the added message listeners. A bundle is unpacked
 * into its messages on the way. handleArgument converts and checks a value before it is broadcast,
 * and problems are reported to the manager.
 */
#include "nodes/graph/routing/VexaOSCReceiver.h"

#include "nodes/graph/routing/OSCConnectionData.h"

namespace nodalis::routing
{
class VexaOSCReceiver::InternalListener final : public juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>
{
public:
    explicit InternalListener (VexaOSCReceiver& r) : receiver (r) {}

    void oscMessageReceived (const juce::OSCMessage& message) override
    {
        receiver.handleMessage (message);

        // Taken after the cables are served, and held while the listeners run, so a removal from
        // another thread returns only when no call to that listener is under way.
        const std::scoped_lock guard (receiver.messageListenerLock);

        for (auto* other : receiver.messageListeners)
            other->oscMessageReceived (message);
    }

    void oscBundleReceived (const juce::OSCBundle& bundle) override
    {
        receiver.handleBundle (bundle);

        const std::scoped_lock guard (receiver.messageListenerLock);

        for (auto* other : receiver.messageListeners)
            other->oscBundleReceived (bundle);
    }

private:
    VexaOSCReceiver& receiver;
};

VexaOSCReceiver::VexaOSCReceiver (const juce::String& domainToUse, const juce::String& sourceURL, int port, GlobalRoutingManager& owner)
    : OSCBase (owner), juce::OSCReceiver ("OSC Receive: " + domainToUse), domain (domainToUse), sourcePort (port)
{
    // Set before the socket is connected, so that the first packet already has a handler for its
    // format errors.
    registerFormatErrorHandler ([this] (const char* data, int size) { reportParseError (data, size); });

    // Bound to the address that the connection names, so that other hosts reach it only when a script asks for that.
    if (! socket.bindToPort (port, sourceURL) || ! connectToSocket (socket))
        return;

    // Set before the listener is added, because handleMessage drops messages while it is false. If
    // binding or connecting fails, it is never set here and no listener exists.
    isConnected = true;
    listener = std::make_unique<InternalListener> (*this);
    addListener (listener.get());
}

VexaOSCReceiver::~VexaOSCReceiver()
{
    // The receiving thread reads the socket, which goes before the base does, and the listener list, which JUCE does not
    // guard: it stops first.
    disconnect();
    socket.shutdown();

    if (listener != nullptr)
        removeListener (listener.get());
}

void VexaOSCReceiver::addMessageListener (MessageListener* newListener)
{
    const std::scoped_lock guard (messageListenerLock);

    // A listener is kept once however often it is added, so a single removal is enough.
    if (std::find (messageListeners.begin(), messageListeners.end(), newListener) == messageListeners.end())
        messageListeners.push_back (newListener);
}

void VexaOSCReceiver::removeMessageListener (MessageListener* oldListener)
{
    const std::scoped_lock guard (messageListenerLock);
    std::erase (messageListeners, oldListener);
}

// With the root "/synth", "/synth/pan" gives "/pan" for one argument, and "/pan[0]" and "/pan[1]"
// for two. A message without arguments gives no ids.
juce::StringArray VexaOSCReceiver::getCableIds (const juce::OSCMessage& message, const juce::String& rootAddress)
{
    const auto fullAddress = message.getAddressPattern().toString();
    juce::String subAddress;

    if (rootAddress.isEmpty())
        subAddress = fullAddress;
    else if (fullAddress.contains (rootAddress))
        subAddress = fullAddress.fromFirstOccurrenceOf (rootAddress, false, false);

    juce::StringArray ids;

    if (message.size() == 1)
        ids.add (subAddress);
    else
        for (int i = 0; i < message.size(); ++i)
            ids.add (subAddress + "[" + juce::String (i) + "]");

    return ids;
}

void VexaOSCReceiver::reportParseError (const char* data, int size) const
{
    auto* m = manager.get();

    if (m == nullptr || data == nullptr || size < 0)
        return;

    juce::String text;

    // Bytes that are not valid UTF-8 are encoded, so the error stays printable text.
    if (juce::CharPointer_UTF8::isValidString (data, size))
        text = juce::String::fromUTF8 (data, size);
    else
        text = juce::Base64::toBase64 (data, (size_t) size) + "(converted to Base64)";

    m->reportError ("OSC parsing error: " + text);
}

void VexaOSCReceiver::handleMessage (const juce::OSCMessage& message)
{
    auto* m = manager.get();

    if (! isConnected || m == nullptr || ! message.getAddressPattern().toString().startsWith (domain))
        return;

    // There are as many ids as arguments, so one index serves both.
    const auto ids = getCableIds (message, domain);

    for (int i = 0; i < message.size(); ++i)
        handleArgument (*m, ids[i], message[i]);
}

// Nested bundles are unpacked by recursion. The time tag is not read, so the values apply on
// arrival.
void VexaOSCReceiver::handleBundle (const juce::OSCBundle& bundle)
{
    for (const auto& element : bundle)
    {
        if (element.isMessage())
            handleMessage (element.getMessage());
        else if (element.isBundle())
            handleBundle (element.getBundle());
    }
}

void VexaOSCReceiver::handleArgument (GlobalRoutingManager& m, const juce::String& cableId, const juce::OSCArgument& argument)
{
    double value = 0.0;

    if (argument.isFloat32())
        value = argument.getFloat32();
    else if (argument.isInt32())
        value = argument.getInt32();
    else if (! argument.isBlob())
    {
        m.reportError ("Illegal OSC type: " + juce::String::charToString ((juce::juce_wchar) argument.getType()));
        return;
    }

    // A listed parameter brings its own range: 50 in a linear range of 0 to 200 becomes 0.25. For
    // an id that is not listed the sender's value is taken as already normalised.
    if (auto data = m.getOSCConnectionData())
        for (const auto& parameter : data->parameters)
            if (parameter.id == cableId)
                value = parameter.range.toNormalised (value);

    // A NaN would pass both comparisons.
    if (! std::isfinite (value) || value < -0.1 || value > 1.1)
    {
        // The bounds leave a slack of 0.1: 1.05 goes on unchanged, while 1.2 ends here.
        m.reportError ("OSC value outside the 0...1 range");
        return;
    }

    // The domain was compared as a bare prefix: with "/synth", the address "/synth2/pan" leaves
    // "2/pan", which is dropped here.
    if (! cableId.startsWithChar ('/'))
        return;

    // A value the cable already has is not sent again. The null sender means that no target is
    // named as the origin.
    for (auto* cable : m.findCables (cableId))
        if (value != cable->getValue())
            cable->broadcastValue (nullptr, value);
}
} // namespace nodalis::routing
