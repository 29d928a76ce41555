#pragma once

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

    /** Any thread. A value is held to the parameter's range; an index out of range is ignored, and reads as 0. */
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

    HostedNetwork (MainController&, nodalis::dll::FactoryBase&, bool polyphonic);

    MainController& controller;
    nodalis::dll::FactoryBase& factory;

    plyx::Types::DllBoundaryTempoSyncer tempoSyncer;
    plyx::Types::PolyHandler polyHandler;
    nodalis::OpaqueNode node;

    std::vector<std::atomic<float>> lastValues;
    std::vector<std::unique_ptr<DataWithListener>> dataListeners;
    std::atomic<int> preparedBlockSize { 0 };
    nodalis::Error error;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedNetwork)
};
} // namespace vexa
