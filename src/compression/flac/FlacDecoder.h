#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
/** Decodes a FLAC stream from front to back. JUCE's reader fills damage with silence and reports success; this one fails. */
class FlacDecoder
{
public:
    /** What the header claims. The length is 0 if the encoder did not know it. */
    struct Info
    {
        double sampleRate = 0.0;
        int numChannels = 0;
        juce::int64 length = 0;
    };

    /** Reads the header. */
    explicit FlacDecoder (juce::InputStream&);
    ~FlacDecoder();

    bool openedOk() const noexcept { return info.sampleRate > 0.0; }
    const Info& getInfo() const noexcept { return info; }

    /** Passes on one frame after another. False if the receiver says so, or the stream is damaged or cut short. */
    bool decode (const std::function<bool (const juce::AudioBuffer<float>&)>& receiver);

private:
    struct Callbacks;

    Info info;
    std::unique_ptr<Callbacks> callbacks;
};
} // namespace vexa
