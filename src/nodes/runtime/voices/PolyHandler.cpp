#include "nodes/runtime/voices/PolyHandler.h"

namespace plyx::Types
{
void PolyHandler::sendVoiceResetMessage() const
{
    auto* host = resetter.get();

    if (const auto voice = getVoiceIndex(); host != nullptr && voice != allVoices && voice != startingVoice)
        host->onVoiceReset (false, voice);
}

PolyHandler::VoiceScope::VoiceScope (PolyHandler& h, int voice) noexcept
    : handler (h),
      previousThread (h.renderingThread.exchange (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed)),
      previousVoice (std::exchange (h.voiceIndex, voice))
{
}

PolyHandler::VoiceScope::~VoiceScope()
{
    handler.voiceIndex = previousVoice;
    handler.renderingThread.store (previousThread, std::memory_order_relaxed);
}

PolyHandler::AllVoicesScope::AllVoicesScope (PolyHandler& handler) noexcept
{
    if (handler.isRenderingThread())
        scope.emplace (handler, allVoices);
}
} // namespace plyx::Types
