#pragma once

#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/properties/NodeProperty.h"

#include <juce_graphics/juce_graphics.h>

namespace nodalis::routing
{
template <typename Cable>
class receive;
}

namespace nodalis::cable
{
/** What a send node writes and its receive nodes read: a ring of one block for each channel, or a frame while the
    network runs a frame at a time. It keeps what was written last, so a receive that runs before its send hears the
    send's block before.

    The cable of a send node keeps its connections in the node's "Connection": the ids of the receive nodes that read
    it, sorted and joined by ";". Loading a network connects them once every node exists. A receive node whose specs
    differ from the send node's is recorded as an error of the send node, which the next check that finds them equal
    clears; the audio passes on regardless, mixed as far as both sides reach.

    prepare() and the connections are for the thread that edits the network; writing and reading for the audio thread.
*/
class dynamic
{
public:
    static constexpr int maxNumChannels = ProcessDataDyn::maxNumChannels;

    /** Something that reads a cable, and is told when the cable goes. */
    struct Reader
    {
        virtual ~Reader() = default;
        virtual void cableHasGone (dynamic&) = 0;
    };

    /** The strip that send and receive nodes show in the graph, dragged from one onto the other to connect them. */
    class editor;

    dynamic();
    ~dynamic();

    /** Binds "Connection" to the send node that hosts the cable, and connects what it lists before the next prepare. */
    void initialise (NodeContext& sendNode);

    /** Makes the receive object read the send cable, or its own cable again, and lists or unlists its node in the send
        node's "Connection", through the network's undo manager.
    */
    static void connect (dynamic& sendCable, routing::receive<dynamic>&, bool shouldConnect);

    /** The "NodeColour" of the send node that hosts it, or transparent. */
    juce::Colour getOwnerColour() const;

    /** The ids that "Connection" lists. */
    juce::StringArray getConnectedIds() const;

    /** Sizes the ring for the specs, and empties it. Block size 1 is the frame mode, with no ring. */
    void prepare (const PrepareSpecs&);

    /** The specs of the receive node that reads this cable, to be checked against those of the send node. */
    void setCounterpartSpecs (const PrepareSpecs&);
    void clear() noexcept;

    const PrepareSpecs& getSpecs() const noexcept { return specs; }
    int getNumChannels() const noexcept { return numChannels; }
    bool isFrameMode() const noexcept { return specs.blockSize == 1; }

    /** A cable reads while it has somewhere to read from. */
    bool isActive() const noexcept { return isFrameMode() || ringLength > 0; }

    void write (const ProcessDataDyn&) noexcept;
    void writeFrame (Frame) noexcept;

    /** Where one reader of the ring goes on reading. Each reader keeps its own, and a prepare of the cable starts it
        again where the ring starts.
    */
    struct ReadPosition
    {
        int position = 0;
        juce::uint32 preparation = 0;
    };

    /** Adds the ring from the reader's position on, times the gain, and moves the position on by the block's length, as
        writing moves the write position. A reader after the send in the network hears the block just written; one
        before it (a feedback path) hears the ring's length of samples later, the same delay for every length of block.
        Channels that the cable lacks are left alone.
    */
    void addTo (const ProcessDataDyn&, float gain, ReadPosition&) const noexcept;
    void addFrameTo (Frame, float gain) const noexcept;

    void addReader (Reader&);
    void removeReader (Reader&);

    /** The largest magnitude of the first or second channel in what was written last, for a meter. Any thread. */
    float getPeak (int channel) const noexcept;

private:
    void connectListedReceivers (const juce::var& ids);
    void checkSpecs();

    PrepareSpecs specs, counterpartSpecs;
    int numChannels = 0, ringLength = 0, writePosition = 0;
    juce::uint32 preparation = 1;
    std::vector<float> ring;
    std::array<float, maxNumChannels> frame {};
    std::vector<Reader*> readers;
    std::array<std::atomic<float>, 2> peaks {};

    juce::WeakReference<NodeContext> owner;
    NodePropertyT<juce::String> connection;
    bool checkPending = false;

    JUCE_DECLARE_NON_COPYABLE (dynamic)
    JUCE_DECLARE_WEAK_REFERENCEABLE (dynamic)
};
} // namespace nodalis::cable
