// halvane-stretch IN OUT --ratio R [--semitones S]: stretches an audio file through the time stretcher that the sampler and
// the stretch nodes play through, so that what each build's engine does can be heard and measured.

#include "base/files/SafeFiles.h"
#include "dsp/stretch/time_stretcher.h"
#include "wav/FloatWavWriter.h"
#include "wav/PipeReader.h"
#include "wav/StopRequests.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
constexpr int blockSize = 512;

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

double parsePositive (const juce::String& text, const char* what, bool mayBeNegative = false)
{
    const auto value = text.getDoubleValue();

    if (text.trim().isEmpty() || ! text.trim().containsOnly ("-+.0123456789eE") || ! std::isfinite (value)
        || (! mayBeNegative && ! (value > 0.0)))
        throw Failure (std::string (what) + " takes " + (mayBeNegative ? "a number" : "a number above 0") + ", not "
                       + text.quoted().toStdString());

    return value;
}

juce::AudioBuffer<float> read (const juce::File& file, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr || reader->numChannels < 1 || reader->numChannels > 2 || reader->lengthInSamples > (1 << 28))
        throw Failure ("can't read " + file.getFullPathName().toStdString() + " as mono or stereo audio");

    juce::AudioBuffer<float> samples (2, (int) reader->lengthInSamples);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
    sampleRate = reader->sampleRate;
    return samples;
}

/** The output is the input's length times the ratio, and starts where the input does. */
juce::AudioBuffer<float> stretch (const juce::AudioBuffer<float>& input, double sampleRate, double ratio, double semitones)
{
    vexa::time_stretcher stretcher (true);

    if (! stretcher.isEnabled())
        throw Failure ("this build has no time stretcher");

    stretcher.prepare (2, sampleRate);
    stretcher.setTransposeSemitones (semitones, 0.0);

    const auto sourcePerOutput = 1.0 / ratio;
    const auto numOutput = juce::roundToInt (input.getNumSamples() * ratio);

    // Silence after the input, for the engine's window to reach past its end.
    const auto latency = (int) std::ceil (stretcher.getLatency (sourcePerOutput));
    juce::AudioBuffer<float> source (2, input.getNumSamples() + latency + juce::roundToInt ((blockSize + 1) * sourcePerOutput) + 1);
    source.clear();

    for (int channel = 0; channel < 2; ++channel)
        source.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

    const float* start[2] { source.getReadPointer (0), source.getReadPointer (1) };
    const auto primed = (int) stretcher.prime (start, sourcePerOutput);
    auto position = primed;
    juce::AudioBuffer<float> output (2, numOutput);

    for (int done = 0; done < numOutput; done += blockSize)
    {
        const auto count = std::min (blockSize, numOutput - done);
        const auto end = primed + juce::roundToInt ((done + count) * sourcePerOutput);
        const auto numIn = std::clamp (end - position, 0, source.getNumSamples() - position);
        const float* inputs[2] { source.getReadPointer (0, position), source.getReadPointer (1, position) };
        float* outputs[2] { output.getWritePointer (0, done), output.getWritePointer (1, done) };
        stretcher.process (inputs, numIn, outputs, count);
        position += numIn;
    }

    return output;
}

/** A link is followed to its file, and a device or a pipe gets the file once it is whole; the old file is there until the
    new one is, and stays where this fails or the user stops it. */
void write (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    const auto cannotWrite = [&] { return Failure ("can't write " + file.getFullPathName().toStdString()); };

    // Taken before the temporary file exists, so that a stop asked for at any moment leaves none.
    const wav::StopRequests stopRequests;
    vexa::FileReplacement replacement (file);
    auto* const stream = replacement.getStream();

    if (stream == nullptr)
        throw cannotWrite();

    wav::FloatWavWriter writer (*stream, sampleRate, samples.getNumChannels(), samples.getNumSamples());

    // The stream holds back what it was given until it is flushed, and a write that fails then fails the commit.
    if (! writer.write (samples, samples.getNumSamples()) || ! writer.finish())
        throw cannotWrite();

    const wav::PipeReader reader (file, "halvane-stretch");

    if (wav::StopRequests::wasRequested())
        throw Failure ("stopped before " + file.getFullPathName().toStdString() + " was written; it is as it was");

    if (replacement.commit().failed())
        throw cannotWrite();
}
} // namespace

const char* const help = R"(Stretches an audio file through the time stretcher that the sampler and the stretch nodes play through.

  halvane-stretch IN OUT --ratio R [--semitones S]

IN is a mono or stereo audio file. OUT is written as 32-bit float stereo WAV at IN's rate, and lasts R times as long as
IN; S, which may be negative or fractional, transposes it by that many semitones.
)";

int main (int argc, char** argv)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        std::cout << help;
        return 0;
    }

    try
    {
        juce::StringArray files;
        std::optional<double> ratio;
        double semitones = 0.0;

        for (int i = 0; i < arguments.size(); ++i)
        {
            if (! arguments[i].startsWith ("--"))
                files.add (arguments[i]);
            else if (i + 1 >= arguments.size())
                throw Failure ((arguments[i] + " needs a value").toStdString());
            else if (arguments[i] == "--ratio")
                ratio = parsePositive (arguments[++i], "--ratio");
            else if (arguments[i] == "--semitones")
                semitones = parsePositive (arguments[++i], "--semitones", true);
            else
                throw Failure (("unknown option " + arguments[i]).toStdString());
        }

        if (files.size() != 2 || ! ratio)
            throw Failure ("expected IN OUT --ratio R [--semitones S]: the output lasts R times as long as the input; see --help");

        const auto here = juce::File::getCurrentWorkingDirectory();
        double sampleRate = 0.0;
        const auto input = read (here.getChildFile (files[0]), sampleRate);
        write (here.getChildFile (files[1]), stretch (input, sampleRate, *ratio, semitones), sampleRate);
    }
    catch (const std::exception& failure)
    {
        std::cerr << "halvane-stretch: " << failure.what() << "\n";
        return 1;
    }
}
