#pragma once

#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/voices/PolyHandler.h"

namespace nodalis::envelope
{
/** Ends the voice that is being rendered when its parameter falls below 0.5. An envelope's gate is what usually drives it. */
class voice_manager : public VexaDspBase
{
public:
    static constexpr NodeTraits traits { .id = "voice_manager", .description = "Sends a voice reset message when `Value > 0.5`" };

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&voice_manager::setKillVoice> (this, { .name = "Kill Voice", .step = 1, .defaultValue = 1 });
    }

    void setKillVoice (double value)
    {
        if (const auto* handler = polyHandler.load(); handler != nullptr && value < 0.5)
            handler->sendVoiceResetMessage();
    }

    void prepare (const PrepareSpecs& specs) noexcept { polyHandler = specs.polyHandler; }

private:
    std::atomic<plyx::Types::PolyHandler*> polyHandler { nullptr };
};
} // namespace nodalis::envelope
