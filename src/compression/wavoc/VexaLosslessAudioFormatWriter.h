#pragma once

#include "compression/wavoc/WavocEncoder.h"
#include "compression/wavoc/WavocHeader.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace wavoc
{
/** Writes floating-point audio as a wavoc file.

    The header lists where every block starts, so nothing reaches the output before flush(). That ends the file:
    a later write() fails, as does everything after any failure.
*/
class VexaLosslessAudioFormatWriter final : public juce::AudioFormatWriter
{
public:
    /** One or two. */
    static bool canStore (unsigned int numChannels) noexcept { return numChannels == 1 || numChannels == 2; }

    /** Whether a file read back on its own has this rate. The header has a code for four rates; any other is stored
        as 44100 Hz, which suits a monolith, whose sample map knows each sample's rate. */
    static bool canStore (double sampleRate, unsigned int numChannels) noexcept;

    /** Refuses every write unless canStore (numChannels). */
    VexaLosslessAudioFormatWriter (std::unique_ptr<juce::OutputStream>, double sampleRate, unsigned int numChannels);

    /** The stream stays the caller's. */
    VexaLosslessAudioFormatWriter (juce::OutputStream&, double sampleRate, unsigned int numChannels);

    ~VexaLosslessAudioFormatWriter() override;

    // These three belong before the first write().
    void setOptions (const CompressorOptions& options) noexcept { encoder.options = options; }

    /** Reserves memory for so many samples a channel, or turns to a temporary file if they are very many. */
    void prepareStorage (juce::int64 numSamples);

    /** Collects the blocks in a file beside the output. Does nothing if the output is no file, or once anything is
        stored, which the switch would lose. */
    void useTemporaryFile();

    bool write (const int** channels, int numSamples) override;
    bool flush() override;

private:
    bool writePendingBlock();
    bool writePendingRaw();
    bool copyStorageToOutput();

    std::unique_ptr<juce::OutputStream> ownedOutput;
    std::unique_ptr<juce::TemporaryFile> temporaryFile;
    std::unique_ptr<juce::OutputStream> storage = std::make_unique<juce::MemoryOutputStream>();

    WavocHeader header;
    WavocEncoder encoder;
    std::array<std::array<float, blockSize>, 2> pending {};
    size_t numPending = 0;
    bool hasFailed;
};
} // namespace wavoc
