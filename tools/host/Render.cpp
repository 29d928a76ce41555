#include "host/Render.h"

#include "host/Failure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>
#include <unistd.h>

namespace host
{
namespace
{
/** A percentage on the terminal, and nothing anywhere else. */
class Progress
{
public:
    ~Progress()
    {
        if (shown >= 0)
            std::cerr << "\r\033[K" << std::flush;
    }

    void show (int percent)
    {
        if (isTerminal && std::exchange (shown, percent) != percent)
            std::cerr << "\rRendering " << percent << "%" << std::flush;
    }

private:
    const bool isTerminal = isatty (STDERR_FILENO) != 0;
    int shown = -1;
};

Failure cannotWrite (const juce::File& file) { return Failure ("can't write " + file.getFullPathName()); }

/** What a WAV file's own header says about its samples, read without believing it. */
struct WavHeader
{
    int bitsPerSample = 0;
    bool isFloat = false;
    juce::int64 dataStart = -1;
};

/** Nothing for a file that is not a plain RIFF WAV. */
std::optional<WavHeader> readWavHeader (const juce::File& file)
{
    juce::FileInputStream in (file);
    char id[4] {};

    if (! in.openedOk() || in.read (id, 4) != 4 || std::memcmp (id, "RIFF", 4) != 0)
        return {};

    in.readInt();

    if (in.read (id, 4) != 4 || std::memcmp (id, "WAVE", 4) != 0)
        return {};

    WavHeader header;

    while (in.read (id, 4) == 4)
    {
        const auto size = (juce::int64) (juce::uint32) in.readInt();
        const auto next = in.getPosition() + size + (size & 1);

        if (std::memcmp (id, "fmt ", 4) == 0 && size >= 16)
        {
            auto tag = (int) (juce::uint16) in.readShort();
            in.skipNextBytes (12);
            header.bitsPerSample = (int) (juce::uint16) in.readShort();

            // The extensible format names its sample format in the first two bytes of a GUID.
            if (tag == 0xfffe && size >= 40)
            {
                in.skipNextBytes (8);
                tag = (int) (juce::uint16) in.readShort();
            }

            header.isFloat = tag == 3;
        }
        else if (std::memcmp (id, "data", 4) == 0)
        {
            header.dataStart = in.getPosition();
            return header;
        }

        if (! in.setPosition (next))
            break;
    }

    return header;
}
} // namespace

Clip Clip::read (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (file.isDirectory())
        throw Failure (path + " is a folder");

    if (! file.existsAsFile())
        throw Failure ("no such file: " + path);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file.createInputStream()));
    const auto wav = readWavHeader (file);

    if (reader == nullptr && wav && wav->isFloat && wav->bitsPerSample == 64)
        throw Failure (path + " holds 64-bit floating-point samples, which can't be read; save it as 32-bit float");

    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
        throw Failure ("can't read " + path + " as audio");

    if (reader->numChannels > 2)
        throw Failure (path + " has " + juce::String (reader->numChannels) + " channels; the plug-in takes one or two");

    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 768000.0))
    {
        const auto rate = reader->sampleRate;
        throw Failure (path + " is at " + (rate == std::floor (rate) ? juce::String ((juce::int64) rate) : juce::String (rate, 2))
                       + " Hz; the plug-in takes 8 to 768 kHz");
    }

    auto length = reader->lengthInSamples;

    // JUCE fills in silence for what a short file lacks. The user is told, and only what is there is rendered.
    if (const auto bytesPerFrame = (juce::int64) reader->numChannels * reader->bitsPerSample / 8;
        wav && wav->dataStart > 0 && bytesPerFrame > 0)
    {
        const auto present = std::max<juce::int64> (0, file.getSize() - wav->dataStart) / bytesPerFrame;

        if (present < length)
        {
            std::cerr << "halvane-host: " << path << " ends " << juce::String ((double) (length - present) / reader->sampleRate, 3)
                      << " s (" << (length - present) << " samples) before the length its header gives; only what is there is rendered\n";
            length = present;
        }
    }

    Clip clip { juce::AudioBuffer<float> (2, (int) length), reader->sampleRate };
    reader->read (&clip.samples, 0, clip.samples.getNumSamples(), 0, true, true);
    return clip;
}

void prepareSettled (HostedPlugin& plugin, double sampleRate, int blockSize)
{
    // VST3 delivers parameter changes with the next block. Preparing again then ends every ramp at its target.
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    plugin.prepare (sampleRate, blockSize, true);
    plugin.process (silence);
    plugin.prepare (sampleRate, blockSize, true);
}

void render (HostedPlugin& plugin, const Clip& input, const juce::File& output, const Options& options)
{
    if (output.isDirectory() || ! output.getParentDirectory().isDirectory())
        throw cannotWrite (output);

    prepareSettled (plugin, input.sampleRate, options.blockSize);

    const juce::TemporaryFile temporary (output);
    auto stream = temporary.getFile().createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer;

    if (stream != nullptr)
        writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), input.sampleRate, 2, 32, {}, 0));

    if (writer == nullptr)
        throw cannotWrite (output);

    auto& file = *stream.release(); // now the writer's
    const juce::int64 inputLength = input.samples.getNumSamples();
    const auto length = inputLength + std::llround (options.tailSeconds.value_or (plugin.getTailSeconds()) * input.sampleRate);
    juce::AudioBuffer<float> block (2, options.blockSize);
    Progress progress;

    for (juce::int64 start = 0; start < length; start += options.blockSize)
    {
        const auto count = (int) std::min<juce::int64> (options.blockSize, length - start);
        block.setSize (2, count, false, false, true);
        block.clear();

        if (start < inputLength)
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, input.samples, channel, (int) start, (int) std::min<juce::int64> (count, inputLength - start));

        plugin.process (block);

        if (! writer->writeFromAudioSampleBuffer (block, 0, count))
            throw cannotWrite (output);

        progress.show ((int) (100 * start / length));
    }

    file.flush();

    if (file.getStatus().failed())
        throw cannotWrite (output);

    writer.reset();
    saveState (plugin, options);

    if (! temporary.overwriteTargetFileWithTemporary())
        throw cannotWrite (output);
}

void saveState (HostedPlugin& plugin, const Options& options)
{
    if (! options.stateToSave)
        return;

    const auto state = plugin.getState();
    const juce::TemporaryFile temporary (*options.stateToSave);

    if (options.stateToSave->isDirectory() || ! temporary.getFile().appendData (state.getData(), state.getSize())
        || ! temporary.getFile().existsAsFile() || ! temporary.overwriteTargetFileWithTemporary())
        throw cannotWrite (*options.stateToSave);
}
} // namespace host
