#pragma once

#include "host/HostedPlugin.h"

#include <optional>
#include <vector>

namespace host
{
/** The command line, checked as far as it can be without the plug-in. */
struct Options
{
    struct Setting
    {
        juce::String name;
        float value;
    };

    /** A restore of the state with another impulse, during a render. */
    struct ImpulseChange
    {
        double seconds;
        int impulseIndex;
    };

    /** Throws Failure. */
    static Options parse (const juce::StringArray& arguments);
    static const char* const help;

    /** Gives the plug-in the state, the impulse and then the values that were asked for. Throws Failure. */
    void applyTo (HostedPlugin&) const;

    /** As a workstation's preset change does: restores the plug-in's own state with the impulse selector at another item. */
    static void selectImpulse (HostedPlugin&, int impulseIndex);

    juce::String command;
    std::vector<juce::File> files;
    std::vector<Setting> settings;
    std::optional<juce::File> stateToLoad, stateToSave;
    std::optional<int> impulseIndex;
    std::vector<ImpulseChange> impulseChanges; // in order of time
    std::optional<double> tailSeconds;
    int blockSize = 512;
    Format format = Format::vst3;
};
} // namespace host
