#pragma once

#include "base/values/RuntimeTarget.h"
#include "data/ExternalData.h"
#include "nodes/runtime/PrepareSpecs.h"
#include "nodes/runtime/ProcessDataDyn.h"
#include "nodes/runtime/parameter/NodeParameterData.h"

namespace nodalis
{
class NodeContext;

namespace parameter
{
class dynamic_base_holder;
}

/** What a host has to know about a type of node. */
struct NodeTraits
{
    static constexpr int anyNumChannels = -1;

    /** How many slots it has for each kind of data object. */
    struct DataSlots
    {
        constexpr int operator[] (plyx::ExternalData::DataType type) const noexcept
        {
            const std::array counts { tables, sliderPacks, audioFiles, filters, displayBuffers };
            return (size_t) type < counts.size() ? counts[(size_t) type] : 0;
        }

        int tables = 0, sliderPacks = 0, audioFiles = 0, filters = 0, displayBuffers = 0;
    };

    const char* id = "";
    const char* description = "";
    int numChannels = anyNumChannels;
    DataSlots numDataObjects {};

    bool isPoly = false;                 ///< It keeps a state for each voice.
    bool hasTail = true;                 ///< Its output may go on after its input has ended.
    bool isSuspendedOnSilence = false;   ///< A host may skip it while its input and output are silent.
    bool isProcessingVexaEvent = false;  ///< Its output depends on events.
    bool hasModulationOutput = false;    ///< Its handleModulation() gives values...
    bool isNormalisedModulation = false; ///< ...and these lie in 0 to 1.
};

/** The base of every node. It lists what a node can be asked to do, and does none of it.

    A node declares its traits, and hides the members that it has a use for. Nothing is virtual: a node is called either
    directly, or through the table that OpaqueNode::create() makes for its type.

    @code
    struct offset : VexaDspBase
    {
        static constexpr NodeTraits traits { .id = "offset", .description = "Adds a constant" };

        void createParameters (NodeParameterDataList& list) { list.add<&offset::setValue> (this, { .name = "Value", .min = -1.0 }); }
        void setValue (double newValue) noexcept { value = (float) newValue; }

        void process (const ProcessDataDyn& block) noexcept
        {
            for (auto* channel : block.channels)
                juce::FloatVectorOperations::add (channel, value, block.numSamples);
        }

        std::atomic<float> value { 0.0f };
    };
    @endcode
*/
struct VexaDspBase
{
    /** Any thread may call the setters that this lists, also while the node is processing. */
    void createParameters (NodeParameterDataList&) {}

    /** Once, if the node has become part of a network that can be edited. */
    void initialise (NodeContext&) {}

    /** Never overlaps processing, and is followed by reset(). May allocate, and may throw an Error. */
    void prepare (const PrepareSpecs&) {}

    /** Called under the object's write lock, whenever a slot has another object or the object has other content. */
    void setExternalData (const plyx::ExternalData&, int /*slotIndex*/) {}

    /** Offers a source that exists only at run time, or takes it away. */
    void connectToRuntimeTarget (bool /*connect*/, const vexa::runtime_target::connection&) {}

    /** Whether the host now renders offline, where a block may take as long as it needs. From the audio thread too. */
    void setNonRealtime (bool /*isNonRealtime*/) noexcept {}

    // The rest is called on the audio thread.

    void reset() noexcept {}
    void process (const ProcessDataDyn&) noexcept {}
    void processFrame (Frame) noexcept {}
    void handleVexaEvent (vexa::VexaEvent&) noexcept {}

    /** True if it has written a new value. */
    bool handleModulation (double& /*value*/) noexcept { return false; }

    /** For how long a silent output may be only a gap in the tail, such as that before an echo. */
    int getTailLengthSamples() const noexcept { return 0; }

    /** The output of a control node, through which it drives the parameters that it is connected to. Not for the audio
        thread: a graph asks for it once, when it builds the node.
    */
    parameter::dynamic_base_holder* getParameterHolder() noexcept { return nullptr; }
};

/** Mixed into a type that has a polyphonic form, to register that fact. */
struct polyphonic_base
{
    explicit polyphonic_base (const char* nodeId);
};

/** Mixed into a type that records further flags of the NodePropertyRegistry under its id, as its objects are made. */
struct flags_base
{
    flags_base (const char* nodeId, std::initializer_list<juce::Identifier> flags);
};

/** Mixed into a node that others refer to weakly. */
struct mothernode
{
    virtual ~mothernode() = default;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (mothernode)
};

/** Whether it is below -60 dB. */
constexpr bool isNearZero (float x) noexcept { return x > -0.001f && x < 0.001f; }
} // namespace nodalis
