#pragma once

#include "base/threads/ChangeStamp.h"
#include "data/ExternalDataHolder.h"
#include "nodes/runtime/DllBoundaryTempoSyncer.h"
#include "nodes/runtime/OpaqueNode.h"
#include "nodes/runtime/voices/PolyHandler.h"

namespace nodalis::dll
{
class FactoryBase;
}

namespace vexa
{
class MainController;

/** A compiled network with everything that it points at and that belongs to it: voices, tempo, data listeners and parameter values.

    So it can be built while another one plays, and can move to another module in one piece.
*/
class HostedNetwork
{
public:
    /** Null if the factory can't make it. The parameters are at their defaults. */
    static std::unique_ptr<HostedNetwork> create (MainController&, nodalis::dll::FactoryBase&, int index, bool polyphonic);
    ~HostedNetwork();

    const nodalis::NodeTraits& getTraits() const noexcept { return node.getTraits(); }
    const nodalis::NodeParameterDataList& getParameters() const noexcept { return node.getParameters(); }

    /** The node as the factory made it. */
    void* getObject() const noexcept { return node.getObjectPtr(); }
    plyx::Types::PolyHandler& getPolyHandler() noexcept { return polyHandler; }

    /** Any thread. A value is held to the parameter's range; an index out of range is ignored, and reads as 0. One that is
        set inside the scope of a change (ChangeStamp) reads at once, but reaches the node only with the first block, or
        preparation, after the change's release, so that it is heard from the sample where the change is. */
    void setParameter (int index, float value);
    float getParameter (int index) const noexcept;

    /** Gives each slot the holder's object, and from then on that object's new content. */
    void bindData (plyx::ExternalDataHolder&);
    void connectToRuntimeTargets (bool connect);

    /** Any thread. */
    void setNonRealtime (bool isNonRealtime) noexcept { node.setNonRealtime (isNonRealtime); }

    /** Does not throw: a network that refuses keeps its error, and leaves the audio alone. */
    void prepare (double sampleRate, int blockSize);
    nodalis::Error getError() const noexcept { return error; }

    // For the audio thread.

    /** Whether it is prepared, and made for that many channels. */
    bool canProcess (int numChannels) const noexcept { return preparedBlockSize > 0 && numChannels == getTraits().numChannels; }

    /** Only if canProcess(). The block may have any length. */
    void process (const nodalis::ProcessDataDyn&) noexcept;
    void handleVexaEvent (VexaEvent) noexcept;
    void reset() noexcept;
    int getTailLengthSamples() const noexcept { return node.getTailLengthSamples(); }

private:
    class DataWithListener;

    /** A value that waits for its change's release. */
    struct HeldValue
    {
        std::atomic<float> value { 0.0f };
        std::atomic<std::uint64_t> change { 0 }; // 0 for none
    };

    /** Hands the node the values whose change has been released. Any thread that may process. */
    void takeReleasedValues() noexcept;

    HostedNetwork (MainController&, nodalis::dll::FactoryBase&, bool polyphonic);

    MainController& controller;
    nodalis::dll::FactoryBase& factory;

    plyx::Types::DllBoundaryTempoSyncer tempoSyncer;
    plyx::Types::PolyHandler polyHandler;
    nodalis::OpaqueNode node;

    std::vector<std::atomic<float>> lastValues;
    std::vector<HeldValue> heldValues;
    std::atomic<const ChangeStamp*> heldBy { nullptr };
    std::atomic<bool> holdsValues { false };
    std::vector<std::unique_ptr<DataWithListener>> dataListeners;
    std::atomic<int> preparedBlockSize { 0 };
    nodalis::Error error;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedNetwork)
};
} // namespace vexa
