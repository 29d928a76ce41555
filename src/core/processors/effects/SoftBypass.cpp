/*
 * Keeps the whole fade in one atomic value, which each operation replaces in a single step, so no
 * thread sees a half-changed fade.
 */
#include "core/processors/effects/SoftBypass.h"

#include <algorithm>

namespace vexa
{
template <typename Function>
void SoftBypass::update (Function&& change) noexcept
{
    static_assert (decltype (fade)::is_always_lock_free);

    // A failed exchange reloads the value and runs the change again, so a change must depend only
    // on the fade it is given.
    for (auto before = fade.load();;)
    {
        auto after = before;
        change (after);

        if (fade.compare_exchange_weak (before, after))
            return;
    }
}

void SoftBypass::setRampLength (int numBlocks) noexcept
{
    rampLength = (std::uint16_t) std::clamp (numBlocks, 0, 0xffff);

    update (
        [] (Fade& f)
        {
            f.gain = f.getTarget();
            f.stepsLeft = 0;
        });
}

void SoftBypass::set (bool shouldBeBypassed, bool useRamp) noexcept
{
    update (
        [&] (Fade& f)
        {
            // Turning round starts from the current gain, so there is no jump.
            if (f.towardsBypass != shouldBeBypassed)
                f = { f.gain, rampLength, State::fading, shouldBeBypassed };

            if (! useRamp || f.stepsLeft == 0 || f.gain == f.getTarget())
                f.finish();
        });
}

SoftBypass::Step SoftBypass::advance() noexcept
{
    Step step {};

    update (
        [&] (Fade& f)
        {
            step.startGain = f.gain;

            // Four steps from 1 to 0 give 0.75, 0.5, 0.25, then finish() lands exactly on 0.
            if (f.stepsLeft > 1)
                f.gain += (f.getTarget() - f.gain) / (float) f.stepsLeft--;
            else
                f.finish();

            step.endGain = f.gain;
            step.hasFadedOut = f.state == State::bypassed;
        });

    return step;
}

bool SoftBypass::isFadingOut() const noexcept
{
    const auto current = fade.load();
    return current.state == State::fading && current.towardsBypass;
}
} // namespace vexa
