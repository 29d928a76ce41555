#pragma once

#include "nodes/runtime/PrepareSpecs.h"
#include "nodes/runtime/voices/PolyHandler.h"

namespace nodalis
{
/** The voice count of a node's polyphonic form. */
constexpr int numPolyphonicVoices = 256;

/** One state for each voice of a node.

    get() is the state of the voice that is being rendered. A loop visits the states that the call concerns: inside a voice
    only that one, and otherwise all. So a setter is written once, and serves both a knob and a modulation per voice.
*/
template <typename State, int NumVoices>
class PolyData
{
public:
    void prepare (const PrepareSpecs& specs) noexcept { polyHandler = specs.polyHandler; }

    /** Outside a voice, the first. */
    State& get() noexcept { return states[(size_t) std::max (getVoiceIndex(), 0)]; }

    /** For displays, whichever voice is current. */
    const State& getFirst() const noexcept { return states.front(); }

    State* begin() noexcept { return &get(); }
    State* end() noexcept { return getVoiceIndex() < 0 ? states.data() + NumVoices : begin() + 1; }

private:
    int getVoiceIndex() const noexcept
    {
        if constexpr (NumVoices > 1)
            if (const auto* handler = polyHandler.load())
                return std::min (handler->getVoiceIndex(), NumVoices - 1);

        return plyx::Types::PolyHandler::allVoices;
    }

    std::atomic<plyx::Types::PolyHandler*> polyHandler { nullptr };
    std::array<State, (size_t) NumVoices> states {};
};
} // namespace nodalis
