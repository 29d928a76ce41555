#pragma once

#include "nodes/runtime/HostModulationSource.h"
#include "nodes/runtime/data/DisplayBufferBase.h"
#include "nodes/runtime/properties/PropertyIds.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::core
{
/** The base of the nodes that hand on a modulation signal of the module tree that runs their network.

    Each voice walks through the host's block at the ratio of the two rates, from the place of its note-on, and reports a
    value only when it changed. Without a source, which a module binds at initialise, it reads 0, and its prepare records
    why in the network's errors; misuse never stops the network.
*/
class vexa_mod_base : public data::display_buffer_base, flags_base
{
public:
    /** Any thread; null takes the source away. */
    void setHostSource (HostModulationSource*) noexcept;

    /** Keeps the source for as long as the reader lives or until the next source. Not while the network processes. */
    void setHostSource (std::unique_ptr<HostModulationSource>);

    /** The host's blocks have another length: the readers hold still on it until the next prepare sets their step.
        For the binding, which hears of it on the audio thread.
    */
    void hostBlockLengthChanged (int numSamples) noexcept;

    /** The host's sources changed places: the reader keeps to the one it read, and reads 0 once that has gone. An index
        that named none keeps its place. For the binding, while the audio thread is kept out.
    */
    void hostSourcesMoved (std::span<const int> newIndexOf) noexcept;

    void initialise (NodeContext&);
    void prepare (const PrepareSpecs&);
    void reset() noexcept;
    void process (const ProcessDataDyn& block) noexcept { advance (block.numSamples); }
    void processFrame (Frame) noexcept { advance (1); }
    void handleVexaEvent (vexa::VexaEvent&) noexcept;
    bool handleModulation (double&) noexcept;

protected:
    /** False only while a source is bound that lacks a chain or modulator of that index. */
    bool sourceHas (int index) const noexcept;

    /** The message recorded when there is no source. */
    vexa_mod_base (const char* nodeId, const char* missingSourceText)
        : flags_base (nodeId, { PropertyIds::UncompileableNode }), missingSourceMessage (missingSourceText)
    {
    }

    /** For the thread that builds the network, before the node is prepared. */
    void setMissingSourceMessage (const char* text) noexcept { missingSourceMessage = text; }

    /** The chain or modulator to read, or -1 for none yet. */
    std::atomic<int> sourceIndex { -1 };

    /** Shows pitch factors on a scale where 0.5, 1 and 2 stand at 0, 0.5 and 1. */
    bool showsPitch = false;

private:
    struct Output
    {
        float value = 0.0f;
        bool changed = false;
    };

    struct Voice
    {
        double position = 0.0; ///< in host samples
        int noteNumber = 0;
        Output output;
    };

    void advance (int numSamples) noexcept;
    double read (const Voice&, int position) const noexcept;
    void show (float value, int numSamples) noexcept;

    const char* missingSourceMessage;
    std::atomic<HostModulationSource*> source { nullptr };
    std::unique_ptr<HostModulationSource> ownedSource;
    juce::WeakReference<NodeContext> context;
    double step = 0.0, wrapLength = 0.0;
    plyx::Types::PolyHandler* polyHandler = nullptr;
    PolyData<Voice, numPolyphonicVoices> voices;
    float lastShownInput = -1.0f, lastShownValue = 0.5f;
};

/** One of the two extra chains of the scripted sound generator that runs the network. */
class extra_mod : public vexa_mod_base
{
public:
    static constexpr NodeTraits traits { .id = "extra_mod",
                                         .numDataObjects = { .displayBuffers = 1 },
                                         .isPoly = true,
                                         .hasModulationOutput = true,
                                         .isNormalisedModulation = true };

    extra_mod() : vexa_mod_base (traits.id, "the extra_mod node must only be used in a nodalis synthesiser") {}

    void createParameters (NodeParameterDataList&);

    /** 0 reads the chain at index 2, 1 the one at index 3; anything else keeps the chain. */
    void setIndex (double value) noexcept;
};

/** The pitch modulation of the sound generator that runs the network, as a factor. */
class pitch_mod : public vexa_mod_base
{
public:
    static constexpr NodeTraits traits { .id = "pitch_mod",
                                         .numDataObjects = { .displayBuffers = 1 },
                                         .isPoly = true,
                                         .hasModulationOutput = true };

    pitch_mod();

    /** The network runs in the master container, whose voices have no pitch chain: prepare says so. */
    void hostIsContainer() noexcept { setMissingSourceMessage ("the pitch_mod node cannot be used in a container"); }
};

/** A modulator of the first global modulator container of the module tree, chosen by its place in the container's
    chain, and followed as others come and go before it. */
class global_mod : public vexa_mod_base
{
public:
    static constexpr NodeTraits traits { .id = "global_mod",
                                         .numDataObjects = { .displayBuffers = 1 },
                                         .isPoly = true,
                                         .hasModulationOutput = true,
                                         .isNormalisedModulation = true };

    global_mod() : vexa_mod_base (traits.id, "You need a global modulator container in your signal path") {}

    void createParameters (NodeParameterDataList&);

    /** An index past the container's modulators, or at a module that is none, keeps the modulator read before. */
    void setIndex (double value) noexcept;
};
} // namespace nodalis::core
