#pragma once

#include "nodes/graph/routing/GlobalRoutingManager.h"

namespace vexa::test
{
/** Keeps every value that a cable sends it. One thread only. */
struct RecordingTarget final : nodalis::routing::GlobalRoutingManager::CableTargetBase
{
    void selectCallback (juce::Component*) override {}
    juce::String getTargetId() const override { return "recorder"; }
    void sendValue (double value) override { values.push_back (value); }
    juce::Path getTargetIcon() const override { return {}; }

    std::vector<double> values;
};

/** Counts the values that cables send it, from any thread. */
struct CountingTarget final : nodalis::routing::GlobalRoutingManager::CableTargetBase
{
    void selectCallback (juce::Component*) override {}
    juce::String getTargetId() const override { return "counter"; }
    void sendValue (double) override { ++count; }
    juce::Path getTargetIcon() const override { return {}; }

    std::atomic<int> count { 0 };
};
} // namespace vexa::test
