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
} // namespace

Clip Clip::read (const juce::File& file)
{
    if (! file.existsAsFile())
        throw Failure ("no such file: " + file.getFullPathName());

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file.createInputStream()));

    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->lengthInSamples > std::numeric_limits<int>::max())
        throw Failure ("can't read " + file.getFullPathName() + " as audio");

    Clip clip { juce::AudioBuffer<float> (2, (int) reader->lengthInSamples), reader->sampleRate };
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
