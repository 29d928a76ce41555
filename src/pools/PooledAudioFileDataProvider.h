#pragma once

#include "core/controller/files/FileHandlerBase.h"
#include "data/audio/MultiChannelAudioBuffer.h"

namespace vexa
{
/** Lets an audio-file object load its references through the pools of the product and its expansions. */
class PooledAudioFileDataProvider final : public MultiChannelAudioBuffer::DataProvider, public ControlledObject
{
public:
    explicit PooledAudioFileDataProvider (MainController* controller) : ControlledObject (controller) {}

    /** The pooled audio, shared and not copied, or null. */
    MultiChannelAudioBuffer::SampleReference::Ptr loadFile (const juce::String& reference) override;

    /** What the pool holds already, without decoding or waiting for a decoder. */
    MultiChannelAudioBuffer::SampleReference::Ptr findLoadedFile (const juce::String& reference) override;

    juce::File normaliseReference (const juce::String& reference) override;

    /** Unless one has been set, the audio folder that the last file came from. */
    juce::File getRootDirectory() override;

private:
    MultiChannelAudioBuffer::SampleReference::Ptr find (const juce::String& reference, bool decode);

    std::atomic<FileHandlerBase*> lastHandler { nullptr };
};
} // namespace vexa
