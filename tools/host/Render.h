#pragma once

#include "host/Options.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace host
{
/** Stereo audio in memory. */
struct Clip
{
    /** A mono file goes to both channels. Throws Failure for a file of more than two channels, or at a rate outside 8 to
        768 kHz; of a file that is shorter than its header says, only what is there is read, and stderr says what was
        missing. */
    static Clip read (const juce::File&);

    /** A few seconds of dry plucks and drum hits, with gaps in which a reverb can be heard. */
    static Clip makeDemo();

    juce::AudioBuffer<float> samples;
    double sampleRate = 44100.0;
};

/** Prepares for a render, with every value that has been set in force and no longer moving. */
void prepareSettled (HostedPlugin&, double sampleRate, int blockSize, bool offline = true);

/** Gives the plug-in what the options ask for, in their order, and renders the clip and the tail, with each change of
    impulse at its sample. The output file is replaced only once all else has succeeded; a link is followed to the file
    it names, and a device or a pipe is written in place. Message thread. Throws Failure. */
void render (HostedPlugin&, const Clip& input, const juce::File& output, const Options&);

/** Does what --save-state asks, if it was given. Throws Failure. */
void saveState (HostedPlugin&, const Options&);
} // namespace host
