#include "host/Render.h"

#include "base/files/SafeFiles.h"
#include "base/threads/RestRule.h"
#include "host/Failure.h"
#include "wav/FloatWavWriter.h"
#include "wav/PipeReader.h"
#include "wav/StopRequests.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cmath>
#include <iostream>
#include <thread>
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

/** For an output that is a folder, or one whose folder is missing. */
void checkFolderOf (const juce::File& file)
{
    if (file.isDirectory())
        throw Failure (file.getFullPathName() + " is a folder");

    // The folder is not made for the user, as it would be for a mistyped name.
    if (! file.getParentDirectory().isDirectory())
        throw cannotWrite (file);
}

/** The one line of a failure to write that names the file. */
Failure cannotWrite (const juce::Result& result)
{
    const auto text = result.getErrorMessage();
    return Failure (text.substring (0, 1).toLowerCase() + text.substring (1));
}

/** What a WAV file's own header says about its samples, read without believing it. */
struct WavHeader
{
    int numChannels = 0, bitsPerSample = 0;
    bool isFloat = false, hasFormat = false;
    juce::uint32 riffSize = 0, dataSize = 0;

    /** -1 while the file ends before its data chunk begins. */
    juce::int64 dataStart = -1;

    /** How a stream is written, whose length is not known while it is written. */
    static constexpr juce::uint32 unknownSize = 0xffffffff;

    int getBytesPerFrame() const noexcept { return hasFormat ? numChannels * bitsPerSample / 8 : 0; }
};

/** Nothing for a file that is not a plain RIFF WAV. */
std::optional<WavHeader> readWavHeader (const juce::File& file)
{
    juce::FileInputStream in (file);
    char id[4] {};

    if (! in.openedOk() || in.read (id, 4) != 4 || std::memcmp (id, "RIFF", 4) != 0)
        return {};

    WavHeader header;
    header.riffSize = (juce::uint32) in.readInt();

    if (in.read (id, 4) != 4 || std::memcmp (id, "WAVE", 4) != 0)
        return {};

    while (in.getNumBytesRemaining() >= 8)
    {
        in.read (id, 4);
        const auto size = (juce::uint32) in.readInt();
        const auto next = in.getPosition() + (juce::int64) size + (size & 1);

        if (std::memcmp (id, "data", 4) == 0)
        {
            header.dataSize = size;
            header.dataStart = in.getPosition();
            return header;
        }

        if (std::memcmp (id, "fmt ", 4) == 0 && size >= 16 && in.getNumBytesRemaining() >= 16)
        {
            auto tag = (int) (juce::uint16) in.readShort();
            header.numChannels = (int) (juce::uint16) in.readShort();
            in.skipNextBytes (10);
            header.bitsPerSample = (int) (juce::uint16) in.readShort();

            // The extensible format names its sample format in the first two bytes of a GUID.
            if (tag == 0xfffe && size >= 40)
            {
                in.skipNextBytes (8);
                tag = (int) (juce::uint16) in.readShort();
            }

            header.isFloat = tag == 3;
            header.hasFormat = true;
        }

        if (next > in.getTotalLength() || ! in.setPosition (next))
            break;
    }

    return header;
}

/** A WAV file as JUCE reads it, with the two sizes of its header made to agree with what the file holds: JUCE believes
    both, and a data size of 0 or a RIFF size that ends before the data would read as no audio at all. */
class MendedWavStream final : public juce::InputStream
{
public:
    MendedWavStream (std::unique_ptr<juce::InputStream> source, const WavHeader& header, juce::uint32 riffSize, juce::uint32 dataSize)
        : in (std::move (source))
    {
        patches[0] = { 4, riffSize };
        patches[1] = { header.dataStart - 4, dataSize };
    }

    juce::int64 getTotalLength() override { return in->getTotalLength(); }
    bool isExhausted() override { return in->isExhausted(); }
    juce::int64 getPosition() override { return in->getPosition(); }
    bool setPosition (juce::int64 position) override { return in->setPosition (position); }

    int read (void* destination, int maxBytes) override
    {
        const auto start = in->getPosition();
        const auto numRead = in->read (destination, maxBytes);

        for (const auto& patch : patches)
        {
            const auto bytes = juce::ByteOrder::swapIfBigEndian (patch.value);

            for (int i = 0; i < 4; ++i)
                if (const auto at = patch.position + i - start; at >= 0 && at < numRead)
                    static_cast<char*> (destination)[at] = reinterpret_cast<const char*> (&bytes)[i];
        }

        return numRead;
    }

private:
    struct Patch
    {
        juce::int64 position;
        juce::uint32 value;
    };

    std::unique_ptr<juce::InputStream> in;
    std::array<Patch, 2> patches {};
};

/** In seconds cut to the millisecond below, so that a length short of a whole second never reads as one. */
juce::String describeLength (juce::int64 numFrames, double sampleRate)
{
    const auto milliseconds = std::floor ((double) numFrames * 1000.0 / sampleRate);
    return juce::String (milliseconds / 1000.0, 3) + " s (" + juce::String (numFrames) + " samples)";
}

/** A change of space, in samples: when the restore is made, and when the new space comes in. */
struct PlannedChange
{
    juce::int64 askAt, at;
    int impulseIndex;
    juce::String name;
};

/** Whether a frame is heard, as the plug-in's rule for rest weighs it. */
bool sounds (const juce::AudioBuffer<float>& audio, juce::int64 frame)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        if (vexa::RestRule::isHeard (audio.getSample (channel, (int) frame)))
            return true;

    return false;
}

/** The input's first sample from start on, before end, that is heard; or end. */
juce::int64 findSound (const juce::AudioBuffer<float>& input, juce::int64 start, juce::int64 end)
{
    for (auto i = std::max<juce::int64> (start, 0); i < std::min<juce::int64> (end, input.getNumSamples()); ++i)
        if (sounds (input, i))
            return i;

    return end;
}

/** The plug-in makes a change of space at the first block that starts 100 ms after the first block that starts after
    the restore. So the restore is made that much ahead of its time, and a block starts at each, whatever the block
    size. One sooner than that is made before the first block, and the new space is in force from the first sample, which
    is refused where the input sounds before the time. A time that the plug-in can't keep is refused. */
std::vector<PlannedChange> planChanges (const std::vector<Options::ImpulseChange>& changes, const juce::AudioBuffer<float>& input,
                                        double rate, juce::int64 length)
{
    const juce::int64 lead = juce::roundToInt (0.1 * rate);
    std::vector<PlannedChange> planned;

    for (const auto& change : changes)
    {
        const auto at = std::llround (change.seconds * rate);
        const auto name = "--impulse-at " + juce::String (change.seconds);

        // A change that would come after the last sample could not be heard.
        if (at >= length)
            throw Failure (name + (at == length ? " comes at the end of the render, " : " comes after the render ends, at ")
                           + describeLength (length, rate) + ", with no sample left to change");

        // Restored before anything plays, the new space is there from the start.
        if (at < lead && findSound (input, 0, at) < at)
            throw Failure (name + " comes less than 0.1 s into the render, after the input sounds: a new space takes 0.1 s "
                           + "to come in, and one asked for sooner is in force from the first sample; give it with --impulse, "
                           + "or a time of 0.1 s or more");

        // Of two restores before the first is heard, the plug-in keeps the last.
        if (! planned.empty() && at - lead <= planned.back().at)
            throw Failure (name + " comes " + juce::String ((double) (at - planned.back().at) / rate, 3) + " s after the change before it; "
                           + "a new space takes 0.1 s to come in, so each change must come more than that after the one before");

        planned.push_back ({ std::max<juce::int64> (0, at - lead), at, change.impulseIndex, name });
    }

    return planned;
}

/** From another thread: runs the call on the message thread, and returns once it has, with what it threw. */
void callOnMessageThread (const std::function<void()>& call)
{
    juce::WaitableEvent finished;
    std::exception_ptr failure;

    juce::MessageManager::callAsync (
        [&]
        {
            try
            {
                call();
            }
            catch (...)
            {
                failure = std::current_exception();
            }

            finished.signal();
        });

    finished.wait();

    if (failure)
        std::rethrow_exception (failure);
}
} // namespace

Clip Clip::read (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (file.isDirectory())
        throw Failure (path + " is a folder");

    if (! file.existsAsFile())
        throw Failure ("no such file: " + path);

    const auto wav = readWavHeader (file);

    if (wav && wav->dataStart < 0)
        throw Failure (path + " ends inside its header, before any audio");

    std::unique_ptr<juce::InputStream> stream = file.createInputStream();

    // Of a WAV file, what lies after the header is the audio, whatever its sizes say: a size that promises more than is
    // there was cut short, and one of 0 was never written. A stream gives both sizes as unknown.
    juce::int64 numFramesPresent = 0, numFramesDeclared = 0;
    const auto bytesPerFrame = wav ? wav->getBytesPerFrame() : 0;

    if (stream != nullptr && bytesPerFrame > 0)
    {
        const auto bytesPresent = std::max<juce::int64> (0, file.getSize() - wav->dataStart);
        const auto isStream = wav->dataSize == WavHeader::unknownSize;
        numFramesPresent = std::min<juce::int64> (bytesPresent, WavHeader::unknownSize - 1) / bytesPerFrame;
        numFramesDeclared = isStream || wav->dataSize == 0 ? numFramesPresent : wav->dataSize / bytesPerFrame;

        const auto dataSize = (juce::uint32) (std::min (numFramesPresent, numFramesDeclared) * bytesPerFrame);
        const auto riffSize = std::max<juce::int64> (wav->riffSize, wav->dataStart - 8 + dataSize);
        stream = std::make_unique<MendedWavStream> (std::move (stream), *wav,
                                                    (juce::uint32) std::min<juce::int64> (riffSize, WavHeader::unknownSize), dataSize);
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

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

    // Of a file cut where its header ends, nothing is left to render.
    if (numFramesPresent == 0 && numFramesDeclared > 0)
        throw Failure (path + " holds no audio: it ends with its header, which gives "
                       + describeLength (numFramesDeclared, reader->sampleRate));

    // The user is told of a length that the header does not give, and only what is there is rendered.
    if (wav && bytesPerFrame > 0 && wav->dataSize == 0 && numFramesPresent > 0)
        std::cerr << "halvane-host: " << path << " gives no length for its audio; the "
                  << describeLength (numFramesPresent, reader->sampleRate) << " that follow its header are rendered\n";
    else if (numFramesPresent < numFramesDeclared)
        std::cerr << "halvane-host: " << path << " ends " << describeLength (numFramesDeclared - numFramesPresent, reader->sampleRate)
                  << " before the length its header gives; only what is there is rendered\n";

    Clip clip { juce::AudioBuffer<float> (2, (int) reader->lengthInSamples), reader->sampleRate };
    reader->read (&clip.samples, 0, clip.samples.getNumSamples(), 0, true, true);
    return clip;
}

void prepareSettled (HostedPlugin& plugin, double sampleRate, int blockSize, bool offline)
{
    // VST3 delivers parameter changes with the next block. Preparing again then ends every ramp at its target.
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    plugin.prepare (sampleRate, blockSize, offline);
    plugin.process (silence);
    plugin.prepare (sampleRate, blockSize, offline);
}

void render (HostedPlugin& plugin, const Clip& input, const juce::File& output, const Options& options)
{
    checkFolderOf (output);

    // Taken before the temporary file exists, so that a stop asked for at any moment finds it and takes it away.
    const wav::StopRequests stopRequests;
    const auto rate = input.sampleRate;
    const auto offline = ! options.realtime;

    const auto restoresLate = options.order == Options::Order::restoreLate || options.order == Options::Order::audioThread;

    switch (options.order)
    {
        case Options::Order::settled:
            options.applyTo (plugin);
            prepareSettled (plugin, rate, options.blockSize, offline);
            break;

        case Options::Order::rateLate:
            plugin.prepare (44100.0, 8192, offline);
            options.applyTo (plugin);
            plugin.setRateWhileOn (rate, options.blockSize);
            break;

        case Options::Order::restoreLate:
        case Options::Order::audioThread:
            plugin.prepare (rate, options.blockSize, offline); // and restored just before the first block
            break;
    }

    const juce::int64 inputLength = input.samples.getNumSamples();
    const auto length = inputLength + std::llround (options.tailSeconds.value_or (plugin.getTailSeconds()) * rate);

    const auto changes = planChanges (options.impulseChanges, input.samples, rate, length);
    std::vector<juce::int64> cuts;

    for (const auto& change : changes)
        cuts.insert (cuts.end(), { change.askAt, change.at });

    // A link is followed to its file, and a device or a pipe gets the file once it is whole.
    vexa::FileReplacement replacement (output);

    if (replacement.getStream() == nullptr)
        throw cannotWrite (replacement.commit());

    wav::FloatWavWriter writer (*replacement.getStream(), rate, 2, length);

    // Calls selectImpulse as the order has it, and renders every block on the thread that it is called on.
    const auto renderBlocks = [&] (const std::function<void (int impulseIndex)>& selectImpulse)
    {
        juce::AudioBuffer<float> block (2, options.blockSize);
        auto change = changes.begin();
        Progress progress;

        for (juce::int64 start = 0, count = 0; start < length; start += count)
        {
            if (wav::StopRequests::wasRequested())
                throw Failure ("stopped before the render was done; " + output.getFullPathName() + " is as it was");

            // A block ends where a restore is made and where its space comes in, so that it comes at the sample asked for.
            auto end = std::min<juce::int64> (start + options.blockSize, length);

            if (const auto cut = std::ranges::upper_bound (cuts, start); cut != cuts.end())
                end = std::min (end, *cut);

            count = end - start;
            block.setSize (2, (int) count, false, false, true);
            block.clear();

            if (start < inputLength)
                for (int channel = 0; channel < 2; ++channel)
                    block.copyFrom (channel, 0, input.samples, channel, (int) start, (int) std::min (count, inputLength - start));

            for (; change != changes.end() && change->askAt <= start; ++change)
                selectImpulse (change->impulseIndex);

            plugin.process (block);

            if (! writer.write (block, (int) count))
                throw cannotWrite (output);

            progress.show ((int) (100 * start / length));
        }
    };

    if (restoresLate)
        options.applyTo (plugin);

    if (options.order == Options::Order::audioThread)
    {
        // As a workstation's, the message thread restores and goes on handling its messages while the blocks play.
        std::exception_ptr failure;
        std::atomic<bool> isDone { false };

        std::thread audio (
            [&]
            {
                try
                {
                    renderBlocks ([&] (int index) { callOnMessageThread ([&] { Options::selectImpulse (plugin, index); }); });
                }
                catch (...)
                {
                    failure = std::current_exception();
                }

                isDone = true;
                juce::MessageManager::callAsync ([] {});
            });

        while (! isDone)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        audio.join();

        if (failure)
            std::rethrow_exception (failure);
    }
    else
    {
        renderBlocks ([&] (int index) { Options::selectImpulse (plugin, index); });
    }

    if (! writer.finish())
        throw cannotWrite (output);

    const wav::PipeReader reader (output, "halvane-host");
    saveState (plugin, options);

    if (const auto result = replacement.commit(); result.failed())
        throw cannotWrite (result);
}

void saveState (HostedPlugin& plugin, const Options& options)
{
    if (! options.stateToSave)
        return;

    const auto& file = *options.stateToSave;

    checkFolderOf (file);

    if (const auto result = vexa::replaceFile (file, plugin.getState()); result.failed())
        throw cannotWrite (result);
}
} // namespace host
