#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

namespace vexa
{
/** What the streamed sounds of a sampler share: the formats their files open with, and a count of the files they hold
    open. The sampler's sound pool derives from it. Any thread.
*/
class StreamingSamplerSoundPool
{
public:
    /** Knows the basic formats and wavoc files. */
    StreamingSamplerSoundPool();
    virtual ~StreamingSamplerSoundPool();

    virtual void increaseOpenFileCount();

    /** Never below 0. */
    virtual void decreaseOpenFileCount();

    int getNumOpenFiles() const noexcept { return numOpenFiles; }
    juce::AudioFormatManager& getAudioFormatManager() noexcept { return formatManager; }

private:
    juce::AudioFormatManager formatManager;
    std::atomic<int> numOpenFiles { 0 };
};
} // namespace vexa
