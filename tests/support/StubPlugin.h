#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vexa::test
{
/** A plug-in that plays nothing and has no editor, for a test that needs a host's processor to hold parameters, take a
    latency or be suspended. A test derives from it to hear what the processor tells its listeners.
*/
struct StubPlugin : juce::AudioProcessor
{
    explicit StubPlugin (bool takesMidi = true) : takesMidi (takesMidi) {}

    const juce::String getName() const override { return "Plugin"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return takesMidi; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    const bool takesMidi;
};
} // namespace vexa::test
