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

    /** The order in which a render turns the plug-in on, restores its state and sets its rate: each is one that
        workstations use. */
    enum class Order
    {
        settled,     // restores, turns it on and lets every value settle before the first block
        rateLate,    // turns it on at 44.1 kHz with blocks of 8192, restores, then sets the rate and block size
        restoreLate, // turns it on, then restores and plays the first block at once, on one thread
        audioThread, // as restoreLate, but the blocks are played on an audio thread of their own
    };

    /** A restore of the state with another impulse, during a render. */
    struct ImpulseChange
    {
        double seconds;
        int impulseIndex;
    };

    /** Throws Failure. */
    static Options parse (const juce::StringArray& arguments);
    /** What --help prints, with the names of the spaces. */
    static juce::String getHelp();

    /** The spaces that --impulse selects, by name, in the order of the plug-in's selector. */
    static juce::StringArray getImpulseNames();

    /** Gives the plug-in the state, the impulse and then the values that were asked for. Throws Failure. */
    void applyTo (HostedPlugin&) const;

    /** As a workstation's preset change does: restores the plug-in's own state with the impulse selector at another item. */
    static void selectImpulse (HostedPlugin&, int impulseIndex);

    /** The name of the impulse response that the plug-in's state selects. Throws Failure. */
    static juce::String getImpulseName (HostedPlugin&);

    juce::String command;
    std::vector<juce::File> files;
    juce::StringArray fileNames; // as given, to name them back
    std::vector<Setting> settings;
    std::optional<juce::File> stateToLoad, stateToSave;
    std::optional<int> impulseIndex;
    std::vector<ImpulseChange> impulseChanges; // in order of time
    std::optional<double> tailSeconds;
    int blockSize = 512;
    Format format = Format::vst3;
    Order order = Order::settled;
    bool realtime = false;
};
} // namespace host
