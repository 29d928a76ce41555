#pragma once

#include "nodes/library/routing/DynamicCable.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis::routing
{
/** Writes its signal into its cable, for the receive nodes that read it, and passes it on unchanged. */
template <typename Cable>
class send : public VexaDspBase, flags_base
{
public:
    static constexpr NodeTraits traits { .id = "send" };

    send() : flags_base (traits.id, { PropertyIds::IsRoutingNode }) {}

    /** The cable keeps its connections in the node's "Connection". */
    void initialise (NodeContext& context) { cable.initialise (context); }

    /** Its node's colour, which its receive nodes show too. */
    juce::Colour getColour() const { return cable.getOwnerColour(); }

    void prepare (const PrepareSpecs& specs) { cable.prepare (specs); }
    void reset() noexcept { cable.clear(); }
    void process (const ProcessDataDyn& block) noexcept { cable.write (block); }
    void processFrame (Frame frame) noexcept { cable.writeFrame (frame); }

    Cable cable;
};

/** Adds what a send node wrote, times "Feedback". Unconnected, it reads a silent cable of its own. */
template <typename Cable>
class receive : public VexaDspBase, flags_base, private Cable::Reader
{
public:
    static constexpr NodeTraits traits { .id = "receive", .description = "A signal target for a send node with adjustable feedback" };

    receive() : flags_base (traits.id, { PropertyIds::IsRoutingNode }) {}
    ~receive() override { connect (nullptr); }

    void createParameters (NodeParameterDataList& list) { list.add<&receive::setFeedback> (this, { .name = "Feedback" }); }

    void setFeedback (double value) noexcept { feedback = (float) std::clamp (value, 0.0, 1.0); }
    float getFeedback() const noexcept { return feedback.load(); }

    /** Reads that cable from now on, or its own for null. Never while the network processes. */
    void connect (Cable* source)
    {
        readPosition = {};

        if (auto* previous = std::exchange (connected, source))
            previous->removeReader (*this);

        if (source != nullptr)
        {
            source->addReader (*this);

            if (own.getSpecs().numChannels > 0)
                source->setCounterpartSpecs (own.getSpecs());
        }
    }

    Cable& getSource() noexcept { return connected != nullptr ? *connected : own; }
    bool isConnected() const noexcept { return connected != nullptr; }

    /** That of the send node that it reads, or transparent while it reads none. */
    juce::Colour getColour() const { return connected != nullptr ? connected->getOwnerColour() : juce::Colour(); }

    void prepare (const PrepareSpecs& specs)
    {
        own.prepare (specs);

        if (connected != nullptr)
            connected->setCounterpartSpecs (specs);
    }

    void process (const ProcessDataDyn& block) noexcept
    {
        if (auto& source = getSource(); source.isActive())
            source.addTo (block, feedback, readPosition);
    }

    void processFrame (Frame frame) noexcept { getSource().addFrameTo (frame, feedback); }

private:
    void cableHasGone (Cable&) override
    {
        connected = nullptr;
        readPosition = {};
    }

    std::atomic<float> feedback { 0.0f };
    Cable own;
    Cable* connected = nullptr;
    typename Cable::ReadPosition readPosition;
};
} // namespace nodalis::routing
