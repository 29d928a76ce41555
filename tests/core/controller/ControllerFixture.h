/*
 * Gives controller tests a fresh controller whose module registry is filled before the test body
 * runs, a wait that needs both the preload and the kill tickets to finish, and small helpers for
 * jobs, arrays and blocks.
 */
#pragma once

#include "core/support/TestController.h"
#include "core/support/TestModules.h"
#include "support/MessageLoop.h"

#include <gmock/gmock.h>

namespace vexa::test
{
struct ControllerFixture : ::testing::Test
{
    ControllerFixture() { registerTestModules (controller.getModuleRegistry()); }

    template <typename Effect = GainEffect>
    Effect& addEffect (const juce::String& id, float gain = 1.0f)
    {
        return static_cast<Effect&> (*root.getEffectChain().getHandler()->add (std::make_unique<Effect> (&controller, id, gain)));
    }

    [[nodiscard]] bool waitForLoader()
    {
        return pumpUntil ([&] { return ! controller.getSampleManager().isPreloading() && ! killState.hasPendingTickets(); });
    }

    TestController controller;
    // Both references are initialised from controller, so it must stay declared above them.
    ModulatorSynthChain& root = *controller.getMainSynthChain();
    MainController::KillStateHandler& killState = controller.getKillStateHandler();
};

inline SafeFunctionCall::Function job (std::function<void()> body, SafeFunctionCall::Status status = SafeFunctionCall::Status::OK)
{
    // Copies body and status, so the returned function may outlive this call.
    return [=] (Processor*)
    {
        body();
        return status;
    };
}

/** Lets the container matchers at JUCE's arrays. */
template <typename Array>
auto toVector (const Array& array)
{
    return std::vector (array.begin(), array.end());
}

/** One letter for a block of ones: whole, fading out, silent or fading in. */
inline char describeBlock (const juce::AudioBuffer<float>& block)
{
    const auto first = block.getSample (0, 0), last = block.getSample (0, block.getNumSamples() - 1);
    // Compares just the two end samples: 1 falling to 0.25 gives '>', while equal ends give '_' or
    // '#' depending on whether they are zero.
    return first == last ? (first == 0.0f ? '_' : '#') : first > last ? '>' : '<';
}
} // namespace vexa::test
