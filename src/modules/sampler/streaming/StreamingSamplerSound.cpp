/*
 * Keeps one sample's audio ready to play: its beginning in a preload held in memory, a loop that
 * ends beyond the preload in a buffer of its own if short enough, the rest read through fileAccess
 * on demand. The setters store a value, then have applyPreloadSize() or rebuildLoopBuffers() read
 * the affected audio again under the lock. fillBufferFromPosition() takes the same lock and puts a
 * block together from those buffers or the file. For a reversed sample, positions count from the
 * sample's end. While the preload is deferred, those two methods read nothing.
 */
#include "modules/sampler/streaming/StreamingSamplerSound.h"

#include "base/files/SafeFiles.h"
#include "modules/sampler/streaming/StreamingSamplerSoundPool.h"

namespace vexa
{
StreamingSamplerSound::StreamingSamplerSound (const juce::String& fileNameOrReference, StreamingSamplerSoundPool* pool)
    : fileAccess (*this, pool)
{
    fileAccess.setFile (fileNameOrReference);
    // Comes after the file is set, since the channel count and the sample format both depend on
    // what fileAccess refers to.
    preloadBuffer = makeEmptyBuffer (getNumBufferChannels(), 0);
}

StreamingSamplerSound::StreamingSamplerSound (WavocMonolithInfo::Ptr monolith, int channelIndex, int sampleIndex, StreamingSamplerSoundPool* pool)
    : fileAccess (*this, pool)
{
    fileAccess.setMonolith (std::move (monolith), channelIndex, sampleIndex);
    preloadBuffer = makeEmptyBuffer (getNumBufferChannels(), 0);
}

// Weak references to the sound turn null here, before its buffers and file access are destroyed.
StreamingSamplerSound::~StreamingSamplerSound() { masterReference.clear(); }

bool StreamingSamplerSound::appliesToNote (int midiNoteNumber)
{
    // The range check comes first because the note is used as an index: a negative note or one
    // above 127 is simply not played.
    return juce::isPositiveAndBelow (midiNoteNumber, 128) && midiNotes[(size_t) midiNoteNumber];
}

double StreamingSamplerSound::getPitchFactor (int noteNumber, int rootNote) noexcept
{
    // Equal temperament: an octave above the root, 72 against 60, gives 2.0, and an octave below,
    // 48, gives 0.5.
    return std::pow (2.0, (noteNumber - rootNote) / 12.0);
}

juce::String StreamingSamplerSound::getStatusName() const
{
    if (isPurged())
        return isMissing() ? "Purged+Missing" : "Purged";

    return isMissing() ? "Missing" : "Normal";
}

double StreamingSamplerSound::getSampleRate()
{
    // -1 stands for a rate not read yet. It stays -1 if no reader gives a positive rate, so the
    // next call tries again. applyPreloadSize() uses the same value to tell that the file is being
    // read for the first time.
    if (sampleRate == -1.0)
    {
        fileAccess.openFileHandles();

        if (auto* monolith = fileAccess.getMonolith(); monolith != nullptr && monolith->getSampleRate (fileAccess.getMonolithSampleIndex()) > 0.0)
            sampleRate = monolith->getSampleRate (fileAccess.getMonolithSampleIndex());
        else if (auto* reader = fileAccess.getPlainReader(); reader != nullptr && reader->sampleRate > 0.0)
            sampleRate = reader->sampleRate;
    }

    return sampleRate;
}

wavoc::MixedSampleBuffer StreamingSamplerSound::makeEmptyBuffer (int numChannels, int numSamples) const
{
    // Monoliths hold 16-bit values, other files floats. Every buffer of the sound is made here so
    // that they share one format and can be copied into each other.
    return { ! isMonolithic(), numChannels, numSamples };
}

size_t StreamingSamplerSound::getMemoryUsage() const noexcept
{
    if (! isAvailable())
        return 0;

    const size_t crossfadeSamples = crossfadeBuffer != nullptr ? (size_t) (crossfadeBuffer->getNumSamples() * crossfadeBuffer->getNumChannels()) : 0;
    const auto preloadSamples = (size_t) internalPreloadSize.load() * (size_t) preloadBuffer.getNumChannels();
    // Two bytes a sample for 16-bit values, four for floats: a stereo float preload of 8192
    // samples counts as 8192 * 2 * 4 = 65536 bytes. The loop buffer is not part of the sum.
    return (crossfadeSamples + preloadSamples) * (isMonolithic() ? 2 : 4);
}

//==============================================================================
void StreamingSamplerSound::ensureRangeKnown()
{
    // A sample end given by the caller is kept; the file is asked for its length only while the
    // end is unset.
    if (sampleEnd != unset)
        return;

    fileAccess.openFileHandles();
    // Capped one below the marker, so that a very long file cannot make the end look unset again.
    const auto fileLength = (int) std::min<juce::int64> (fileAccess.getLength(), unset - 1);
    sampleEnd = fileLength;
    sampleLength = std::max (0, sampleEnd - sampleStart);
    loopEnd = std::min (loopEnd.load(), sampleEnd.load());
}

void StreamingSamplerSound::setSampleStart (int newStart)
{
    // With the loop on, the start must stay before the loop start; a value that breaks this is
    // ignored, not clamped.
    if (newStart == sampleStart || (loopEnabled && newStart >= loopStart))
        return;

    sampleStart = newStart;
    lengthChanged();

    // The loop starts within the stretch the preload covers from the new start, so the buffers
    // that depend on it are made again.
    if (juce::Range<int> (newStart, newStart + preloadBuffer.getNumSamples()).contains (loopStart))
        rebuildLoopBuffers();
}

void StreamingSamplerSound::setSampleEnd (int newEnd)
{
    // With the loop on, the end must stay beyond the loop end, else the call changes nothing.
    if (newEnd == sampleEnd || (loopEnabled && loopEnd >= newEnd))
        return;

    sampleEnd = newEnd;
    lengthChanged();

    if (loopEnabled)
        rebuildLoopBuffers();
}

void StreamingSamplerSound::setSampleStartModulation (int newModulation)
{
    if (newModulation == sampleStartModulation)
        return;

    const juce::ScopedLock sl (lock);
    // Held across both steps, so that no block is filled between the new value and the preload
    // that matches it. lengthChanged() takes it again, which a CriticalSection allows on the same
    // thread.
    sampleStartModulation = newModulation;
    lengthChanged();
}

void StreamingSamplerSound::lengthChanged()
{
    const juce::ScopedLock sl (lock);

    // With no end there is no length yet; ensureRangeKnown() works it out from the current start
    // when the file is first needed.
    if (sampleEnd == unset)
        return;

    sampleLength = std::max (0, sampleEnd - sampleStart);
    applyPreloadSize (preloadSize, true);
}

void StreamingSamplerSound::setLoopEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled == loopEnabled)
        return;

    loopEnabled = shouldBeEnabled;

    if (shouldBeEnabled)
    {
        if (loopStart < sampleStart)
            loopStart = sampleStart.load();
        else if (loopEnd > sampleEnd)
            loopEnd = sampleEnd.load();
    }

    rebuildLoopBuffers();
}

void StreamingSamplerSound::setLoopStart (int newStart)
{
    if (newStart == loopStart)
        return;

    // Only the sample start limits the value here. A loop start beyond the loop end is settled in
    // rebuildLoopBuffers(), which then makes the loop empty.
    loopStart = std::max (newStart, sampleStart.load());
    rebuildLoopBuffers();
}

void StreamingSamplerSound::setLoopEnd (int newEnd)
{
    if (newEnd == loopEnd)
        return;

    // While the sample end is unset this limits nothing; ensureRangeKnown() brings the loop end
    // back once the length is known.
    loopEnd = std::min (newEnd, sampleEnd.load());
    rebuildLoopBuffers();
}

void StreamingSamplerSound::setCrossfadeLength (int newLength)
{
    if (newLength == crossfadeLength)
        return;

    crossfadeLength = std::max (0, newLength);
    rebuildLoopBuffers();
}

void StreamingSamplerSound::setCrossfadeGamma (float newGamma)
{
    if (newGamma == crossfadeGamma)
        return;

    crossfadeGamma = newGamma;

    // Gamma only shapes the crossfade, so without one there is nothing to make again.
    if (crossfadeLength > 0)
        rebuildLoopBuffers();
}

void StreamingSamplerSound::setReversed (bool shouldBeReversed)
{
    if (shouldBeReversed == fileAccess.isReversed())
        return;

    fileAccess.setReversed (shouldBeReversed);
    // Turning the sample round changes which audio every position stands for, so both the preload
    // and the loop are read again.
    applyPreloadSize (preloadSize, true);
    rebuildLoopBuffers();
}

void StreamingSamplerSound::setPreloadDeferred (bool shouldBeDeferred)
{
    if (shouldBeDeferred == preloadDeferred)
        return;

    // Must be cleared before the calls below, since both return at once while it is set. They make
    // up for all changes stored meanwhile.
    preloadDeferred = shouldBeDeferred;

    if (! shouldBeDeferred)
    {
        rebuildLoopBuffers();
        applyPreloadSize (preloadSize, true);
    }
}

//==============================================================================
void StreamingSamplerSound::applyPreloadSize (int newSize, bool force)
{
    if (preloadDeferred)
    {
        // Only remembered: setPreloadDeferred (false) applies it later.
        preloadSize = newSize;
        return;
    }

    // A size of -1 asks for the whole sample. Callers that changed the range, the loop or the
    // direction pass force, as the size alone would look unchanged.
    if (! force && (newSize == preloadSize || (newSize == -1 && entireSampleLoaded)))
        return;

    const juce::ScopedLock sl (lock);

    // Voices may look at a sound whose data a job is loading while the audio runs: until it is whole, it has none.
    numReadySamples = 0;
    const struct Publish
    {
        // Runs on every way out, the early return and the exception included, and while the lock
        // is still held, as it was declared after it.
        ~Publish() { sound.numReadySamples.store (sound.preloadBuffer.getNumSamples(), std::memory_order_release); }
        StreamingSamplerSound& sound;
    } publish { *this };

    preloadHoldsLoop = false;

    // Nothing to hold: the preload is emptied, and the size asked for is forgotten too, so a later
    // load has to state it again.
    if (isMissing() || isPurged() || newSize == 0)
    {
        preloadSize = 0;
        internalPreloadSize = 0;
        entireSampleLoaded = false;
        preloadBuffer = makeEmptyBuffer (getNumBufferChannels(), 0);
        return;
    }

    preloadSize = newSize;
    ensureRangeKnown();

    // The first time the file is read, a stored sample end beyond it is brought back to its end.
    if (sampleRate == -1.0 && getSampleRate() > 0.0 && fileAccess.getLength() > 0 && sampleEnd > fileAccess.getLength())
    {
        sampleEnd = (int) std::min<juce::int64> (fileAccess.getLength(), unset - 1);
        sampleLength = std::max (0, sampleEnd - sampleStart);
        loopEnd = std::min (loopEnd.load(), sampleEnd.load());
    }

    const auto length = sampleLength.load();
    // The modulation range is added so that a voice starting as far in as it allows still finds
    // the full preload ahead of it. The sum is 64-bit because two large ints could overflow.
    const auto wanted = (juce::int64) newSize + sampleStartModulation;
    entireSampleLoaded = newSize == -1 || wanted > length;
    const auto numToHold = entireSampleLoaded ? (juce::int64) length : wanted;
    // The buffer may be larger than the sample. Size 8192 with modulation 1000 wants 9192; for a
    // sample of 5000 the whole is held, 5000 are read, yet the buffer has at least 8192.
    internalPreloadSize = (int) std::max<juce::int64> ({ numToHold, (juce::int64) preloadSize, (juce::int64) minimumPreloadSize });

    fileAccess.openFileHandles();
    const auto numChannels = getNumBufferChannels();
    preloadBuffer = makeEmptyBuffer (numChannels, 0);

    try
    {
        preloadBuffer.setSize (numChannels, internalPreloadSize);
    }
    catch (const std::bad_alloc&)
    {
        // Left empty and consistent before throwing, so the sound reports no ready samples rather
        // than a size it does not have.
        preloadBuffer = makeEmptyBuffer (numChannels, 0);
        internalPreloadSize = 0;
        throw LoadingError { getFileName(), "Preload error (max memory exceeded)." };
    }

    const auto reversed = isReversed();
    const auto readStart = reversed ? 0 : sampleStart.load();
    const auto loopLength = loopEnd - loopStart;
    // The loop end counted from the first preloaded sample. With range 100 to 1000 and loop 200 to
    // 600 it is 600 - 100 = 500 forwards, and 1000 - 200 = 800 reversed, where the loop start is
    // reached last.
    const auto loopEndInPreload = reversed ? sampleEnd - loopStart : loopEnd - sampleStart;

    if (loopEnabled && loopLength > 0 && loopEndInPreload < internalPreloadSize)
    {
        // Read only up to the loop end; what follows in the preload is the loop again, so a voice
        // can run through it without knowing about loops. With the end at 500, a loop of 400 and a
        // preload of 1200, copies go to 500 (400 samples) and 900 (the last 300).
        fileAccess.read (preloadBuffer, 0, loopEndInPreload, readStart, true);

        auto loop = makeEmptyBuffer (numChannels, loopLength);
        loop.copyFrom (preloadBuffer, 0, loopEndInPreload - loopLength, loopLength);

        for (int position = loopEndInPreload; position < internalPreloadSize; position += loopLength)
            preloadBuffer.copyFrom (loop, position, 0, std::min (loopLength, internalPreloadSize - position));

        // The preload no longer matches the file throughout, so a later loop change has to read it
        // again.
        preloadHoldsLoop = true;
    }
    else if (const auto numToRead = std::min (internalPreloadSize.load(), length); numToRead > 0)
    {
        fileAccess.read (preloadBuffer, 0, numToRead, readStart, true);
    }

    // The order matters: the area gives the crossfade its length, the crossfade is then mixed from
    // the file, and only then can it be written over the fresh preload.
    refreshCrossfadeArea();
    rebuildCrossfadeBuffer();
    writeCrossfade();
}

void StreamingSamplerSound::rebuildLoopBuffers()
{
    if (preloadDeferred)
        return;

    const juce::ScopedLock sl (lock);

    if (loopEnabled)
        ensureRangeKnown();

    // The start is settled first, as the end is compared with it. With the sample start at 500, a
    // loop from 100 to 300 becomes 500 to 500: empty, not negative.
    loopStart = std::max (loopStart.load(), sampleStart.load());
    loopEnd = loopEnd < loopStart ? loopStart.load() : std::min (loopEnd.load(), sampleEnd.load());
    refreshCrossfadeArea();

    const auto reversed = isReversed();
    const auto loopLength = loopEnd - loopStart;

    if (loopEnabled)
    {
        // In positions of the preload, which starts at the sample's start: the loop end in the file's would be measured
        // against a length that doesn't start where it does.
        const auto loopEndInPreload = reversed ? sampleEnd - loopStart : loopEnd - sampleStart;

        if (loopEndInPreload <= preloadBuffer.getNumSamples())
        {
            // The preload can repeat the loop by itself, so no loop buffer is needed.
            // applyPreloadSize() also does the crossfade and does not call back here.
            loopBuffer.reset();
            applyPreloadSize (preloadSize, true);
            return;
        }

        if (loopLength >= maximumLoopBufferSize || loopLength <= 0 || isMissing() || isPurged())
        {
            // Too long to hold, empty, or without data. fillBufferFromPosition() then takes the
            // loop section by section from the preload or the file.
            loopBuffer.reset();
        }
        else
        {
            fileAccess.openFileHandles();
            auto newLoop = std::make_unique<wavoc::MixedSampleBuffer> (makeEmptyBuffer (getNumBufferChannels(), loopLength));
            // A reversed loop begins at its end in the file, which lies sampleEnd - loopEnd
            // samples into playback.
            fileAccess.read (*newLoop, 0, loopLength, reversed ? sampleEnd - loopEnd : loopStart.load(), true);
            loopBuffer = std::move (newLoop);
            fileAccess.closeFileHandles (true);
        }

        // Reading the preload again also rebuilds the crossfade and writes it into both buffers.
        if (preloadHoldsLoop)
        {
            applyPreloadSize (preloadSize, true);
        }
        else if (crossfadeLength > 0)
        {
            rebuildCrossfadeBuffer();
            writeCrossfade();
        }
    }
    else if (sampleEnd - loopStart < internalPreloadSize || preloadHoldsLoop)
    {
        // The loop is off, but the preload may still hold repeats or a crossfade: it is read again
        // to get the plain audio back.
        loopBuffer.reset();
        applyPreloadSize (preloadSize, true);
    }
}

void StreamingSamplerSound::refreshCrossfadeArea() noexcept
{
    const auto reversed = isReversed();
    const auto end = getLoopEndInPlayback (reversed), start = getLoopStartInPlayback (reversed);
    // The fade in is taken from before the loop start, so it cannot be longer than what lies
    // there. A loop from 300 to 1000 with a length of 500 gets 300, and the area is 700 to 1000.
    const auto length = std::min (crossfadeLength.load(), std::max (0, start));
    crossfadeArea = { end - length, end };
}

void StreamingSamplerSound::rebuildCrossfadeBuffer()
{
    const auto length = crossfadeArea.getLength();
    // The material leading up to the loop start is faded in over the end of the loop, so that the
    // jump back continues what was just heard. For a loop from 300 to 1000 and a length of 100,
    // 200 to 300 is mixed with 900 to 1000.
    const auto start = getLoopStartInPlayback (isReversed()) - length;

    if (start < 0 || length <= 0 || isMissing() || isPurged())
    {
        crossfadeBuffer.reset();
        return;
    }

    fileAccess.openFileHandles();

    auto fadeIn = makeEmptyBuffer (2, length);
    fileAccess.read (fadeIn, 0, length, start, false);
    fadeIn.applyNormalisation();
    applyFade (fadeIn, length, true);

    auto fadeOut = makeEmptyBuffer (2, length);
    fileAccess.read (fadeOut, 0, length, crossfadeArea.getEnd() - length, false);
    fadeOut.applyNormalisation();
    applyFade (fadeOut, length, false);

    fadeIn.addFrom (fadeOut, length);
    crossfadeBuffer = std::make_unique<wavoc::MixedSampleBuffer> (std::move (fadeIn));
    fileAccess.closeFileHandles (true);
}

void StreamingSamplerSound::applyFade (wavoc::MixedSampleBuffer& buffer, int length, bool fadeIn) const noexcept
{
    const auto gamma = std::clamp (crossfadeGamma.load(), 0.03125f, 32.0f);

    const auto gainAt = [&] (int i) {
        // At gamma 1 the two gains add up to 1: over 4 samples the fade in is 0, 0.25, 0.5, 0.75
        // and the fade out 1, 0.75, 0.5, 0.25. At gamma 2 both are 0.25 halfway, so the middle
        // gets quieter.
        const auto x = fadeIn ? (float) i / (float) length : 1.0f - (float) i / (float) length;
        return gamma == 1.0f ? x : std::pow (x, gamma);
    };

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        if (buffer.isFloatingPoint())
        {
            auto samples = buffer.getFloats (channel);

            for (int i = 0; i < length; ++i)
                samples[(size_t) i] *= gainAt (i);
        }
        else
        {
            auto samples = buffer.getInts (channel);

            for (int i = 0; i < length; ++i)
                samples[(size_t) i] = (std::int16_t) ((float) samples[(size_t) i] * gainAt (i));
        }
    }
}

void StreamingSamplerSound::writeCrossfade()
{
    // Not while the loop is off: the crossfade would be written over the sample's own audio in the preload.
    if (crossfadeArea.isEmpty() || crossfadeBuffer == nullptr || ! loops())
        return;

    const auto reversed = isReversed();
    const auto loopLength = getLoopLength();
    const auto areaLength = crossfadeArea.getLength();
    // Where the crossfade area begins in the preload. It can be negative when the area reaches
    // back before the sample start.
    auto index = (reversed ? sampleEnd - loopStart : loopEnd - sampleStart) - areaLength;
    const auto preloadLength = preloadBuffer.getNumSamples();

    if (index < preloadLength)
        preloadBuffer.applyNormalisation();

    // Every pass of the loop in the preload gets the crossfade. With the loop end at 500, an area
    // of 100, a loop of 400 and a preload of 1200, it goes to 400 and 800.
    for (; index < preloadLength; index += loopLength)
    {
        // Material before the start of the preload is not in it.
        const auto skip = std::max (0, -index);
        const auto count = std::min ({ crossfadeBuffer->getNumSamples(), preloadLength - index, areaLength }) - skip;

        if (count > 0)
        {
            preloadBuffer.copyFrom (*crossfadeBuffer, index + skip, skip, count);
            preloadHoldsLoop = true;
        }
    }

    if (loopBuffer != nullptr)
    {
        const auto count = std::min (crossfadeBuffer->getNumSamples(), loopBuffer->getNumSamples());
        loopBuffer->applyNormalisation();
        // Both are aligned at their ends, since the crossfade closes the loop. If a loop of 80 has
        // a crossfade of 100, only its last 80 samples are used.
        loopBuffer->copyFrom (*crossfadeBuffer, loopBuffer->getNumSamples() - count, crossfadeBuffer->getNumSamples() - count, count);
    }
}

//==============================================================================
void StreamingSamplerSound::fillBufferFromPosition (wavoc::MixedSampleBuffer& buffer, int count, int position)
{
    // Keeps the preload, loop and crossfade buffers from being replaced while a block is copied
    // from them.
    const juce::ScopedLock sl (lock);

    // The buffer is left as it is if no voice is counted; SampleLoader therefore counts its voice
    // before it asks for a refill.
    if (fileAccess.getVoiceCount() == 0)
        return;

    count = std::min (count, buffer.getNumSamples());
    const auto reversed = isReversed();
    auto playbackPosition = (juce::int64) position + (reversed ? 0 : sampleStart.load());
    const auto loopStartHere = getLoopStartInPlayback (reversed), loopEndHere = getLoopEndInPlayback (reversed);
    const auto loopLength = loopEndHere - loopStartHere;

    // Only a block that runs past the loop end needs the loop; all others are one stretch of the
    // sample.
    if (! (loopEnabled && loopLength > 0 && playbackPosition + count > loopEndHere))
    {
        copySection (buffer, 0, count, (int) playbackPosition);
        return;
    }

    int written = 0;

    if (playbackPosition < loopStartHere)
    {
        // The part before the loop is played once, then the position stands at the loop start.
        written = (int) std::min<juce::int64> (loopStartHere - playbackPosition, count);
        copySection (buffer, 0, written, (int) playbackPosition);
        playbackPosition = loopStartHere;
    }

    // Positions past the loop end stand for the same place in a later pass of the loop.
    auto loopOffset = (int) ((playbackPosition - loopStartHere) % loopLength);

    while (written < count)
    {
        // Each turn stops at the loop end and the next begins at offset 0. For a loop from 300 to
        // 1000, 200 samples from 950 are 50 at offset 650 and then 150 at offset 0; position 2450
        // begins at offset 2150 % 700 = 50.
        const auto numThisTime = std::min (loopLength - loopOffset, count - written);

        // A loop buffer of another length belongs to other loop points and is passed over. One
        // that fits has the crossfade in it already; copySection() puts it in itself.
        if (loopBuffer != nullptr && loopBuffer->getNumSamples() == loopLength)
            buffer.copyFrom (*loopBuffer, written, loopOffset, numThisTime);
        else
            copySection (buffer, written, numThisTime, loopStartHere + loopOffset);

        written += numThisTime;
        loopOffset = 0;
    }
}

void StreamingSamplerSound::copySection (wavoc::MixedSampleBuffer& buffer, int offset, int count, int position)
{
    if (count <= 0)
        return;

    const auto requested = juce::Range<int> (position, position + count);

    if (loopEnabled && crossfadeBuffer != nullptr && crossfadeArea.intersects (requested))
    {
        // Splits the request into what lies before the crossfade area, in it and after it. With an
        // area from 900 to 1000, 100 samples from 850 are 50 plain ones and the first 50 of the
        // crossfade. The outer parts no longer touch the area, so the calls for them end in the
        // plain copy below.
        const auto before = std::clamp (crossfadeArea.getStart() - position, 0, count);
        copySection (buffer, offset, before, position);

        const auto sourceStart = std::max (0, position - crossfadeArea.getStart());
        const auto numFromCrossfade =
            std::max (0, std::min ({ crossfadeArea.getLength(), count - before, crossfadeBuffer->getNumSamples() - sourceStart }));
        buffer.copyFrom (*crossfadeBuffer, offset + before, sourceStart, numFromCrossfade);

        const auto done = before + numFromCrossfade;
        copySection (buffer, offset + done, count - done, position + done);
        return;
    }

    const auto inPreload = isReversed() ? position : position - sampleStart;

    // The preload serves a section only if it holds all of it; otherwise the whole section is read
    // from the file.
    if (inPreload >= 0 && inPreload + count <= preloadBuffer.getNumSamples())
        buffer.copyFrom (preloadBuffer, offset, inPreload, count);
    else
        fileAccess.read (buffer, offset, count, position, true);
}

//==============================================================================
float StreamingSamplerSound::computePeak()
{
    ensureRangeKnown();
    float peak = 0.0f;

    // A monolith is measured through a reader of its own, and the peak stays 0 if none can be
    // made. Other files use the reader of fileAccess.
    if (auto reader = isMonolithic() ? createStandaloneReader() : nullptr; reader != nullptr || ! isMonolithic())
    {
        auto* source = reader != nullptr ? reader.get() : fileAccess.getReader();

        if (source != nullptr)
        {
            juce::Range<float> levels[2];
            source->readMaxLevels (sampleStart, sampleLength, levels, 2);

            for (const auto& level : levels)
                peak = std::max ({ peak, std::abs (level.getStart()), std::abs (level.getEnd()) });
        }
    }

    fileAccess.closeFileHandles (true);
    return peak;
}

bool StreamingSamplerSound::replaceFileWith (const juce::AudioBuffer<float>& data)
{
    // A monolith is not rewritten for one of its samples, and the new data must have the channels
    // the sound already has.
    if (isMonolithic() || data.getNumChannels() != getNumBufferChannels())
        return false;

    const auto& target = fileAccess.getFile();
    auto* formatManager = fileAccess.getFormatManager();

    if (formatManager == nullptr || target == juce::File())
        return false;

    juce::AudioFormat* format = nullptr;

    for (auto* candidate : *formatManager)
        if (candidate->getFileExtensions().contains (target.getFileExtension(), true))
        {
            format = candidate;
            break;
        }

    // Opened for the file's present sample rate, bit depth and metadata, which the new file takes
    // over.
    std::unique_ptr<juce::AudioFormatReader> current (formatManager->createReaderFor (target));

    if (format == nullptr || current == nullptr)
        return false;

    // Encoded in memory first, so a failed write leaves the file on disk untouched. The inner
    // scope ends the writer, and the stream it owns, before the block is used: only then is the
    // data complete.
    juce::MemoryBlock written;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
            new juce::MemoryOutputStream (written, false), current->sampleRate, (unsigned int) data.getNumChannels(),
            (int) current->bitsPerSample, current->metadataValues, 9));

        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples()))
            return false;

        writer->flush();
    }

    // Both the local reader and the sound's own handles are let go first, as an open file cannot
    // be replaced on every platform. The preload and loop buffers are not read again here.
    current.reset();
    fileAccess.closeFileHandles (true);
    return replaceFile (target, written).wasOk();
}
} // namespace vexa
