#pragma once

#include <atomic>
#include <cstdint>

namespace vexa
{
/** Fades an effect in and out, one step for each block. Any thread may turn it round while the audio thread advances it. */
class SoftBypass
{
public:
    enum class State : std::uint8_t
    {
        active = 0,
        fading = 1,
        bypassed = 2
    };

    /** The wet gain at both ends of a block. */
    struct Step
    {
        float startGain, endGain;
        bool hasFadedOut;
    };

    /** A fade that is under way jumps to its last block. */
    void setRampLength (int numBlocks) noexcept;
    void set (bool shouldBeBypassed, bool useRamp) noexcept;
    Step advance() noexcept;

    State getState() const noexcept { return fade.load().state; }
    bool isFadingOut() const noexcept;

private:
    struct alignas (8) Fade
    {
        float gain = 1.0f;
        std::uint16_t stepsLeft = 0;
        State state = State::active;
        bool towardsBypass = false;

        float getTarget() const noexcept { return towardsBypass ? 0.0f : 1.0f; }
        void finish() noexcept { *this = { getTarget(), 0, towardsBypass ? State::bypassed : State::active, towardsBypass }; }
    };

    template <typename Function>
    void update (Function&&) noexcept;

    std::atomic<Fade> fade { Fade { 1.0f, 0, State::active, false } };
    std::atomic<std::uint16_t> rampLength { 0 };
};
} // namespace vexa
