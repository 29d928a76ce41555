#pragma once

#include "base/async/LambdaBroadcaster.h"
#include "base/containers/SnapshotList.h"
#include "base/debug/WeakErrorHandler.h"
#include "base/threads/SpinReadWriteLock.h"
#include "base/values/RuntimeTarget.h"
#include "nodes/runtime/PrepareSpecs.h"
#include "nodes/runtime/ProcessDataDyn.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <mutex>

namespace juce
{
class OSCMessage;
} // namespace juce

namespace vexa
{
class MainController;
}

namespace nodalis
{
class OSCConnectionData;

namespace routing
{
class VexaOSCReceiver;

/** The named slots through which the networks, scripts and modules of one plug-in instance reach each other: cables,
    which carry one value from 0 to 1 to every target, and signals, which carry a block of audio from one send node to
    its receive nodes. It also owns the instance's OSC connection, which drives cables from outside and reports them.

    One per main controller, shared by counted reference. The slot lists and the OSC members change on the threads that
    edit networks and run scripts, under the manager's lock; the audio thread reaches only slots that it holds.
*/
class GlobalRoutingManager final : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<GlobalRoutingManager>;

    //==============================================================================
    /** Anything that can be chosen as a routing target: a node, a script callback, an OSC output. */
    class SelectableTargetBase
    {
    public:
        virtual ~SelectableTargetBase() = default;

        /** Shows the target, if it can be shown. Message thread. */
        virtual void selectCallback (juce::Component* rootEditor) = 0;
        virtual juce::String getTargetId() const = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (SelectableTargetBase)
    };

    /** What a cable hands its values to. Whoever makes a target owns it, and disconnects it before it goes. */
    class CableTargetBase : public SelectableTargetBase
    {
    public:
        /** From 0 to 1, on the thread of whoever sent it, the audio thread included. */
        virtual void sendValue (double value) = 0;
        virtual juce::Path getTargetIcon() const = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (CableTargetBase)
    };

    //==============================================================================
    class SlotBase : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<SlotBase>;

        enum class SlotType
        {
            Cable = 0,
            Signal = 1
        };

        SlotBase (const juce::String& slotId, SlotType type) : id (slotId), slotType (type) {}

        /** Forgets targets that have gone. True when the slot is idle and can be removed. */
        virtual bool cleanup() = 0;
        virtual bool isConnected() const = 0;
        virtual juce::Array<juce::WeakReference<SelectableTargetBase>> getTargetList() const = 0;

        const juce::String id; ///< Compared with case.
        const SlotType slotType;

    protected:
        mutable vexa::SpinReadWriteLock lock;
    };

    //==============================================================================
    /** One value from 0 to 1, sent to every target but the one that sent it.

        Broadcasts read an immutable list of the targets, which connecting and disconnecting replace: a broadcast never
        waits or allocates, and so may come from the audio thread. A target that has been disconnected
        is not called any more once disconnectTarget() returns, unless that was called from within a broadcast.
    */
    class Cable final : public SlotBase, public vexa::runtime_target::source_base
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Cable>;

        static constexpr int runtimeType = 1;

        explicit Cable (const juce::String& cableId);
        ~Cable() override;

        /** Clamps to 0..1 (anything that is not a number is 0), stores it and sends it to every target but the source,
            which may be null. Any thread.
        */
        void broadcastValue (CableTargetBase* source, double value) noexcept;

        /** The target gets the current value at once, whether it was connected already or not. Not for the audio thread. */
        void connectTarget (CableTargetBase*);
        void disconnectTarget (CableTargetBase*);
        bool containsTarget (const CableTargetBase*) const noexcept;

        double getValue() const noexcept { return lastValue.load(); }
        int getNumTargets() const noexcept;

        /** The targets in the order of their connection; one that has gone reads null. */
        std::vector<juce::WeakReference<CableTargetBase>> getTargets() const;

        /** Removes every target for which the function answers true. A target that the cable keeps is freed. */
        void removeTargetsIf (const std::function<bool (CableTargetBase*)>&);

        /** Connects a target that the cable keeps, so that it outlives whoever made it: it goes when it is disconnected
            or removed, or with the cable. Not for the audio thread.
        */
        void connectOwnedTarget (std::unique_ptr<CableTargetBase>);

        /** Disconnects and frees the targets that the cable keeps, before what they drive goes. */
        void releaseOwnedTargets();

        bool cleanup() override;
        bool isConnected() const override { return getNumTargets() > 0; }
        juce::Array<juce::WeakReference<SelectableTargetBase>> getTargetList() const override;

        // How compiled networks reach the cable: their values are broadcast to every target.
        int getRuntimeHash() const noexcept override { return id.hashCode(); }
        int getRuntimeType() const noexcept override { return runtimeType; }
        vexa::runtime_target::connection makeConnection() override;

        /** The compiled targets that connected through makeConnection(). */
        std::vector<void*> getRuntimeTargets() const;

    private:
        std::atomic<double> lastValue { 0.0 };
        vexa::SnapshotList<juce::WeakReference<CableTargetBase>> targets;

        mutable std::mutex runtimeTargetLock;
        std::vector<void*> runtimeTargets;

        std::mutex ownedTargetLock;
        std::vector<std::unique_ptr<CableTargetBase>> ownedTargets; // freed before the list that refers to them
    };

    //==============================================================================
    /** A block of audio that one send node writes and any number of receive nodes read.

        The source and the targets are set on the thread that edits networks; push, pull and clear run on the audio
        thread, which skips the block while another thread writes.
    */
    class Signal final : public SlotBase
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Signal>;

        static constexpr int maxNumChannels = 16;

        explicit Signal (const juce::String& signalId);

        /** Makes the node the one that writes, with its specs: an empty text, or why it can't while another node is. */
        juce::String setSource (SelectableTargetBase* sender, const PrepareSpecs&);

        /** The sender gives the slot up: another may take it. */
        void releaseSource (SelectableTargetBase* sender);

        /** Adds a reader, and tells whether its specs fit those of the sender. */
        juce::String addTarget (SelectableTargetBase* receiver, const PrepareSpecs&);
        void removeTarget (SelectableTargetBase* receiver);

        /** Audio thread. Only the source writes. */
        void push (const SelectableTargetBase* sender, const ProcessDataDyn&, float gain) noexcept;

        /** Adds the slot's block from the offset on, times the gain, and returns where the next read starts. Audio thread. */
        int pull (const ProcessDataDyn&, float gain, int offset) const noexcept;

        void clear() noexcept;

        /** Copies of the specs, for a reader's check and an editor. */
        PrepareSpecs getSpecs() const noexcept;
        bool hasValidSpecs() const noexcept;
        bool hasSource() const noexcept { return sourceNode.get() != nullptr; }
        SelectableTargetBase* getSource() const noexcept { return sourceNode.get(); }
        std::vector<SelectableTargetBase*> getReceivers() const;

        /** The largest sample of each channel in the last block. */
        float getLastMaximum (int channel) const noexcept;

        bool cleanup() override;
        bool isConnected() const override;
        juce::Array<juce::WeakReference<SelectableTargetBase>> getTargetList() const override;

    private:
        PrepareSpecs specs;
        std::array<float*, maxNumChannels> channels {};
        std::array<std::atomic<float>, maxNumChannels> lastMaxima {};
        std::vector<float> buffer;
        juce::WeakReference<SelectableTargetBase> sourceNode;
        juce::Array<juce::WeakReference<SelectableTargetBase>> receivers;
    };

    //==============================================================================
    /** The receiver or sender of the OSC connection. */
    class OSCBase : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<OSCBase>;

        explicit OSCBase (GlobalRoutingManager& owner) : manager (&owner) {}

        /** Whether its address and port are these. */
        virtual bool matches (const juce::String& url, int port) const = 0;

        bool isConnected = false;

    protected:
        juce::WeakReference<GlobalRoutingManager> manager;
    };

    //==============================================================================
    // The views of the graph editor: the base of everything that shows the manager, the icons of its buttons, and the
    // viewer of all slots.
    class EditorBase;
    class RoutingIcons;
    class DebugComponent;

    //==============================================================================
    /** The instance's manager, made on first use. Not for the audio thread. */
    static Ptr obtainShared (vexa::MainController*);

    GlobalRoutingManager();
    ~GlobalRoutingManager() override;

    /** The slot of that type and id, made if there is none. Not for the audio thread. */
    SlotBase::Ptr findOrAddSlot (const juce::String& id, SlotBase::SlotType);

    /** The ids of the slots of that type, in order, each once. */
    juce::StringArray getIdList (SlotBase::SlotType) const;

    /** Removes the slots of that type that nothing uses or holds, and tells the listeners if there were any. */
    void removeIdleSlots (SlotBase::SlotType);

    /** The colour of every view of the slot. */
    static juce::Colour getSlotColour (const juce::String& id);

    /** Where OSC errors go; they are dropped while there is none. Null clears it. */
    void setErrorHandler (vexa::WeakErrorHandler*);

    /** Makes the object the manager's one listening owner, held weakly, which is also where OSC errors go: a script's
        routing reference sets itself when it registers a callback. Null clears it.
    */
    void setOwnerReference (vexa::WeakErrorHandler*);
    void reportError (const juce::String& error) const;

    //==============================================================================
    /** Applies an OSC connection. Equal data keeps the sockets and only gives cables their missing OSC outputs.
        True when the connection is up.
    */
    bool connectToOSC (juce::ReferenceCountedObjectPtr<OSCConnectionData>);

    juce::ReferenceCountedObjectPtr<OSCConnectionData> getOSCConnectionData() const;

    /** Sends a message to the domain followed by the sub-address, with a value or an array of values. False without a
        sender. Throws a juce::String for data that can't be sent and for an address that OSC does not allow.
    */
    bool sendOSCMessage (const juce::String& subAddress, const juce::var& data);

    /** A number that is not whole as a float, a whole number or bool as an int, a string as a string. Throws a juce::String
        for anything else.
    */
    static void addOSCArgument (juce::OSCMessage&, const juce::var& value);

    /** Gives a cable whose id starts with "/" its OSC output, if there is a sender and the cable lacks a live one. */
    void addOSCTargetToCable (SlotBase*);

    /** The receiver, which is a juce::OSCReceiver, for scripts that listen to the messages themselves; null while not
        connected. It lives until the next connection with other data.
    */
    VexaOSCReceiver* getOSCReceiver() const;

    /** The controller whose manager this is, while it exists; null for a manager of no controller. */
    vexa::MainController* getController() const noexcept { return controller.load(); }

    /** The cables whose id is this one, for the receiver. */
    juce::ReferenceCountedArray<Cable> findCables (const juce::String& id) const;

    //==============================================================================
    /** Told the type and the ids of its slots whenever a slot was added or removed. */
    vexa::LambdaBroadcaster<SlotBase::SlotType, juce::StringArray> slotChangeBroadcaster;

    /** Told the data of each connection that is set up anew. */
    vexa::LambdaBroadcaster<juce::ReferenceCountedObjectPtr<OSCConnectionData>> connectionBroadcaster;

private:
    friend struct SharedManagerAccess;

    /** Tells the listeners, on the message thread, the ids of that type. The changes of each type coalesce on their own,
        so that a change of the signals does not take the place of one of the cables made just before it.
    */
    void sendSlotList (SlotBase::SlotType);

    std::atomic<vexa::MainController*> controller { nullptr };
    std::array<std::atomic<bool>, 2> slotListPending {};

    mutable std::recursive_mutex slotLock;
    juce::ReferenceCountedArray<SlotBase> signalSlots, cableSlots;
    juce::WeakReference<vexa::WeakErrorHandler> errorHandler;

    juce::ReferenceCountedObjectPtr<OSCConnectionData> connectionData;
    OSCBase::Ptr oscSender, oscReceiver;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalRoutingManager)
};
} // namespace routing
} // namespace nodalis
