/*
 * Stands in for audio hardware, so that device code can run without any. The type offers one
 * output device and creates it, and the device answers queries with fixed values, apart from its
 * two public fields. open() stores the requested buffer size and getCurrentBufferSizeSamples()
 * hands it back, so a changed setup can be read from the device. start() drops its callback, so no
 * block is ever asked for.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace vexa::test
{
/** An audio interface that opens with any setup, and never calls back. */
struct FakeDevice : juce::AudioIODevice
{
    FakeDevice() : AudioIODevice ("Fake", "Fake") {}

    juce::StringArray getOutputChannelNames() override { return { "Out 1", "out 2", "Out 11", "Out 12", " Phones " }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 384000.0, 96000.0, 44100.0, 22050.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return sizes; }
    int getDefaultBufferSize() override { return 96; }
    // The comma operator stores the size before the text is returned. The size isn't checked
    // against sizes, and the sample rate is ignored: getCurrentSampleRate() stays at 44100.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int size) override { return bufferSize = size, ""; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return 44100.0; }
    int getCurrentBitDepth() override { return 24; }
    // A bit mask: 3 is binary 11, so the first two of the five outputs are active.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    juce::Array<int> sizes { 16, 32, 48, 64, 96, 128, 192, 256 };
    int bufferSize = 128;
};

struct FakeDeviceType : juce::AudioIODeviceType
{
    FakeDeviceType() : AudioIODeviceType ("Fake") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantsInputs) const override
    {
        return wantsInputs ? juce::StringArray() : juce::StringArray ("Fake");
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return 0; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new FakeDevice; }
};
} // namespace vexa::test
