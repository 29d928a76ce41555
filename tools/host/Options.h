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

    /** Throws Failure. */
    static Options parse (const juce::StringArray& arguments);
    static const char* const help;

    /** Gives the plug-in the state, the impulse and then the values that were asked for. Throws Failure. */
    void applyTo (HostedPlugin&) const;

    juce::String command;
    std::vector<juce::File> files;
    std::vector<Setting> settings;
    std::optional<juce::File> stateToLoad, stateToSave;
    std::optional<int> impulseIndex;
    std::optional<double> tailSeconds;
    int blockSize = 512;
    Format format = Format::vst3;
};
} // namespace host
