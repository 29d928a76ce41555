#pragma once

#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/voices/PolyHandler.h"

namespace nodalis::envelope
{
/** The base of a node that ends voices: it keeps the voice-index source of the last prepare, through which it asks the
    module that hosts the network to end the current voice.
*/
class voice_manager_base : public VexaDspBase, public mothernode
{
public:
    void prepare (const PrepareSpecs& specs) noexcept { polyHandler = specs.polyHandler; }

    /** Null until prepared. */
    plyx::Types::PolyHandler* getPolyHandler() const noexcept { return polyHandler; }

protected:
    /** Nothing happens outside a voice, or before a prepare. */
    void resetCurrentVoice() const
    {
        if (const auto* handler = polyHandler.load())
            handler->sendVoiceResetMessage();
    }

private:
    std::atomic<plyx::Types::PolyHandler*> polyHandler { nullptr };
};

/** Ends the voice that is being rendered when its parameter falls below 0.5. An envelope's gate is what usually drives it. */
class voice_manager : public voice_manager_base
{
public:
    static constexpr NodeTraits traits { .id = "voice_manager", .description = "Sends a voice reset message when `Value > 0.5`" };

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&voice_manager::setKillVoice> (this, { .name = "Kill Voice", .step = 1, .defaultValue = 1 });
    }

    /** A value that stays low asks again at every call. */
    void setKillVoice (double value)
    {
        if (value < 0.5)
            resetCurrentVoice();
    }
};
} // namespace nodalis::envelope
