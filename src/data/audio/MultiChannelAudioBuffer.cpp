/*
 * Turns a text reference into audio, or into a list of XYZ items, and lets other threads read the
 * result while loads go on. A load goes from fromBase64String(), directly or as an undoable step,
 * through load() to loadSingleFile() or loadSampleSet(), which prepare the new data without
 * holding the data lock. The state sits in one Content, which change() copies, edits and swaps in
 * under two locks, while inspect() reads it under either of them. A file may also be left
 * undecoded: then the getters that need its samples call completeDeferredLoad() before they read.
 */
#include "data/audio/MultiChannelAudioBuffer.h"

#include "base/files/Decoding.h"
#include "data/VariantBuffer.h"
#include "data/audio/XYZProvider.h"

namespace vexa
{
namespace
{
using Samples = MultiChannelAudioBuffer::Samples;

// JUCE skips work on a buffer that is flagged as clear, so samples written through a raw pointer
// could be taken for silence if the flag stayed set.
Samples share (juce::AudioBuffer<float>&& buffer)
{
    // Scripts write to the samples of a range without the buffer knowing.
    buffer.setNotClear();
    // The buffer is created non-const and only seen as const through Samples, so
    // getWritePointers() may cast the const away from what is made here.
    return std::make_shared<juce::AudioBuffer<float>> (std::move (buffer));
}

// The range must lie within the source, as nothing is clipped here. For [100, 300) the copy has
// 200 samples, and its sample 0 is the source's sample 100.
Samples copyRange (const juce::AudioBuffer<float>& source, juce::Range<int> range)
{
    // An empty range gives a buffer without channels, however many the source has. It may start at
    // the very end of the source, where there is no sample to point to.
    if (range.isEmpty())
        return share ({});

    // The constructor leaves the samples uninitialised, and the loop below fills every channel
    // over its whole length.
    juce::AudioBuffer<float> copy (source.getNumChannels(), range.getLength());

    for (int channel = 0; channel < source.getNumChannels(); ++channel)
        copy.copyFrom (channel, 0, source.getReadPointer (channel, range.getStart()), range.getLength());

    return share (std::move (copy));
}

Samples copyAll (const juce::AudioBuffer<float>& source) { return copyRange (source, { 0, source.getNumSamples() }); }

/** What lies wholly outside the limits becomes an empty range at their nearer end. */
juce::Range<int> clip (juce::Range<int> range, juce::Range<int> limits)
{
    // Each end is clipped by itself. With limits [0, 200), the range [50, 500) becomes [50, 200),
    // and [300, 400) becomes [200, 200).
    return { limits.clipValue (range.getStart()), limits.clipValue (range.getEnd()) };
}
} // namespace

/** A load that changes the reference is a step even when it gives no audio: it emptied the buffer, and undoing it brings
    back what was there.
*/
class MultiChannelAudioBuffer::UndoableBufferLoad final : public juce::UndoableAction
{
public:
    // The old reference is read here, so the action has to be made before the load that it stands
    // for.
    UndoableBufferLoad (MultiChannelAudioBuffer& target, const juce::String& reference, bool& firstResult)
        : buffer (&target), newReference (reference), oldReference (target.toBase64String()), result (&firstResult)
    {
    }

    bool perform() override
    {
        // False makes the undo manager drop the action, so loading the same reference again leaves
        // no step behind.
        if (buffer == nullptr || newReference == oldReference)
            return false;

        // This calls load() and not fromBase64String(), which would start another undoable action
        // from within this one.
        const auto loaded = buffer->load (newReference);

        // Only the first perform has a caller waiting for the result; a redo has none.
        if (auto* caller = std::exchange (result, nullptr))
            *caller = loaded;

        return true;
    }

    bool undo() override
    {
        if (buffer == nullptr)
            return false;

        // Only the reference was kept, so the audio is loaded anew. The result is ignored, because
        // going back to a reference without audio is still a completed undo.
        buffer->load (oldReference);
        return true;
    }

private:
    // Weak, because the undo manager may keep this action for longer than the buffer lives.
    const juce::WeakReference<MultiChannelAudioBuffer> buffer;
    const juce::String newReference, oldReference;
    // Points to a local variable of fromBase64String(), so it must not be used after the first
    // perform.
    bool* result;
};

// The text serves both as the reference and as the start of the error message: "kick.wav" fails
// with "kick.wav not found".
MultiChannelAudioBuffer::SampleReference::SampleReference (bool ok, const juce::String& referenceText)
    : r (ok ? juce::Result::ok() : juce::Result::fail (referenceText + " not found")), reference (referenceText)
{
}

Samples MultiChannelAudioBuffer::SampleReference::shareSamples()
{
    // Without a copy: the provider writes them no more.
    if (storage != nullptr)
        return storage;

    // The deleter frees nothing. The Ptr it captures keeps this object alive, and the buffer
    // member with it, until the last holder lets go. This object must therefore be
    // reference-counted already. Each call gives a new shared pointer but the same address, so
    // comparing Samples still tells whether they are the same.
    return { &buffer, [keep = Ptr (this)] (const juce::AudioBuffer<float>*) {} };
}

auto MultiChannelAudioBuffer::DeferredLoad::decode() -> SampleReference::Ptr
{
    // Held while the provider decodes, so a second caller waits here and then gets the same
    // result.
    const std::scoped_lock guard (lock);

    // The flag is set before the provider is asked, so a null result counts as decoded too and the
    // file is not tried again.
    if (! std::exchange (isDecoded, true))
        loaded = provider->loadFile (reference);

    return loaded;
}

// The samples must not be null. The XYZ items are left as they are, and the write to deferred
// marks a pending load as finished or replaced.
void MultiChannelAudioBuffer::Content::showFile (const juce::String& requested, const SampleReference::Ptr& loaded, Samples samples)
{
    const auto ok = loaded != nullptr && loaded->isOk();

    // The provider's own spelling becomes the text form, and later loads are compared with it. A
    // failed load keeps what was asked for.
    reference = ok ? loaded->reference : requested;
    xyzProvider = nullptr;
    deferred = nullptr;
    // Both point to the same object. makeRangeWritable() relies on this to see that the range has
    // no samples of its own yet.
    wholeFile = rangeSamples = std::move (samples);
    range = { 0, wholeFile->getNumSamples() };

    // After a failed load the old loop range stays stored, but getEffectiveLoop() passes over it
    // because the new range is empty.
    if (ok)
    {
        sampleRate = loaded->sampleRate;
        // The new range must be set before this. A loop of [1000, 9000) in a file of 5000 samples
        // becomes [1000, 5000).
        loopRange = clip (loaded->loopRange, range);
    }
}

auto MultiChannelAudioBuffer::DataProvider::loadFileFromDisk (const juce::File& file, const juce::String& reference) -> SampleReference::Ptr
{
    // JUCE asserts when a manager without formats is asked for a reader, hence the count first.
    // The reader takes ownership of the stream.
    const std::unique_ptr<juce::AudioFormatReader> reader (
        formatManager.getNumKnownFormats() > 0 ? formatManager.createReaderFor (file.createInputStream()) : nullptr);

    // The length is only what the file's header claims.
    if (reader != nullptr && reader->numChannels > 0
        && (size_t) reader->lengthInSamples <= maxDecodedSize / sizeof (float) / reader->numChannels)
    {
        // The test above divides the limit rather than multiplying the length, so a huge claim
        // cannot overflow. A negative length becomes a huge size_t and is refused as well.
        SampleReference::Ptr sample = new SampleReference (true, reference);
        sample->sampleRate = reader->sampleRate;
        sample->buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);

        // If reading fails, the partly filled sample is dropped and the failed result below is
        // returned. The loop range is left empty here.
        if (reader->read (sample->buffer.getArrayOfWritePointers(), sample->buffer.getNumChannels(), 0, sample->buffer.getNumSamples()))
            return sample;
    }

    // The text here is a message and not the reference. showFile() doesn't take it over, since it
    // uses the requested reference when a result is not ok.
    return new SampleReference (false, file.getFileName() + " can't be loaded");
}

void MultiChannelAudioBuffer::Listener::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    using EventType = ComplexDataUIUpdaterBase::EventType;

    // ContentRedirected is what change() announces, so bufferWasLoaded() is also called for a new
    // range or for samples that were replaced. Only DisplayIndex uses the value.
    switch (type)
    {
        case EventType::DisplayIndex: playbackPositionChanged (value); break;
        case EventType::ContentChange: bufferWasModified(); break;
        case EventType::ContentRedirected: bufferWasLoaded(); break;
        case EventType::Idle: break;
    }
}

// The plain auto return type drops references, so a member pointer such as &Content::range gives a
// copy that is made while the lock is still held.
template <typename Function>
auto MultiChannelAudioBuffer::inspect (Function&& function) const
{
    // The audio thread is inside the read side already, so it always takes this way.
    if (const SpinReadWriteLock::ScopedTryReadLock guard (&getDataLock()); guard)
        return std::invoke (function, content);

    // The try can fail because change() holds the write lock, which it keeps while its listeners
    // run. contentLock is held only for the swap, so this wait is short.
    const std::scoped_lock guard (contentLock);
    return std::invoke (function, content);
}

/** An edit that gives false has changed nothing, and nobody is told. */
template <typename Function>
void MultiChannelAudioBuffer::change (Announce announce, Function&& edit)
{
    // Declared before the lock, so that what is swapped out is freed after it.
    Content other;
    // Held to the end, announcement included. Callers do their slow work in the captures of the
    // lambda they pass, which are evaluated before this lock is taken.
    const SpinReadWriteLock::ScopedWriteLock guard (getDataLock());

    // The edit works on a copy, so readers see the old state in full until the swap. Other writers
    // are locked out, so reading content needs no contentLock here.
    other = content;

    // An edit that returns nothing counts as a change in every case.
    if constexpr (std::is_same_v<std::invoke_result_t<Function, Content&>, bool>)
    {
        if (! edit (other))
            return;
    }
    else
    {
        edit (other);
    }

    {
        // Released before the message is sent, so listeners can call the getters and already see
        // the new state.
        const std::scoped_lock contentGuard (contentLock);
        std::swap (content, other);
    }

    if (announce == Announce::Yes)
        getUpdater().sendContentRedirectedMessage();
}

MultiChannelAudioBuffer::MultiChannelAudioBuffer()
{
    // Sets up the rule that Samples are never null, which the getters and getBuffer() depend on
    // when they dereference them.
    content.wholeFile = content.rangeSamples = share ({});
    content.xyzItems = std::make_shared<juce::Array<XYZItem>>();
}

// Defined here because the header only declares XYZProviderBase, and releasing the pointer to it
// needs the whole type.
MultiChannelAudioBuffer::~MultiChannelAudioBuffer() = default;

void MultiChannelAudioBuffer::setProvider (DataProvider::Ptr newProvider)
{
    const juce::ScopedLock guard (providerLock);
    // The old provider moves into the parameter, which outlives the guard, so it is released after
    // the lock.
    std::swap (provider, newProvider);
}

auto MultiChannelAudioBuffer::getProvider() const -> DataProvider::Ptr
{
    const juce::ScopedLock guard (providerLock);
    // The counted pointer keeps the provider alive for a load in progress, even if another one is
    // set meanwhile.
    return provider;
}

// Decodes nothing, as the text is known from the start. It may change to the provider's spelling
// once a deferred file is decoded.
juce::String MultiChannelAudioBuffer::toBase64String() const { return inspect (&Content::reference); }

bool MultiChannelAudioBuffer::fromBase64String (const juce::String& reference)
{
    if (auto* manager = getUndoManager (useUndoForLoads))
    {
        // The load's own result: the undo manager's is true for any step it performed, so a failed load would read as done.
        auto loaded = false;
        // The manager owns the action and performs it before returning, so the flag is set by
        // then. It stays false if the reference was unchanged.
        manager->perform (new UndoableBufferLoad (*this, reference, loaded));
        return loaded;
    }

    return load (reference);
}

bool MultiChannelAudioBuffer::load (const juce::String& reference)
{
    if (reference == toBase64String())
        return false;

    // An empty reference in XYZ mode empties the set but keeps the mode, whereas loadSingleFile()
    // would end it.
    if (reference.isEmpty() && isXYZ())
    {
        change (Announce::Yes,
                [noItems = std::make_shared<juce::Array<XYZItem>>()] (Content& next)
                {
                    next.reference = {};
                    next.xyzItems = noItems;
                });

        return true;
    }

    // "{XYZ::SFZ}piano.sfz" goes to loadSampleSet() with the id "SFZ", and "piano.wav" goes to
    // loadSingleFile().
    const auto providerId = parseXYZProviderId (reference);
    return providerId.isValid() ? loadSampleSet (reference, providerId) : loadSingleFile (reference);
}

bool MultiChannelAudioBuffer::loadSingleFile (const juce::String& reference)
{
    const auto source = getProvider();

    // Without a provider only the text is taken over. The samples stay as they were, so there is
    // nothing to announce.
    if (source == nullptr)
    {
        change (Announce::No,
                [&] (Content& next)
                {
                    next.reference = reference;
                    next.xyzProvider = nullptr;
                    next.deferred = nullptr;
                });

        return false;
    }

    const auto mayDefer = defersDecoding && reference.isNotEmpty();
    // With deferring on, null means that the file would have to be decoded. With it off, null
    // means that there is nothing to load.
    const auto loaded = mayDefer ? source->findLoadedFile (reference) : source->loadFile (reference);
    const auto ok = loaded != nullptr && loaded->isOk();

    if (mayDefer && loaded == nullptr)
    {
        change (Announce::Yes,
                [&, load = std::make_shared<DeferredLoad> (source, reference), none = share ({})] (Content& next)
                {
                    // showFile() clears deferred, so the new load has to be set after it.
                    next.showFile (reference, nullptr, none);
                    next.deferred = load;
                });

        // The load has been accepted. Whether the file can be decoded is only known from
        // completeLoad().
        return true;
    }

    change (Announce::Yes, [&, samples = ok ? loaded->shareSamples() : share ({})] (Content& next) { next.showFile (reference, loaded, samples); });

    // A file that the provider could not load is reported as such, though it leaves its reference and an empty buffer.
    return ok;
}

auto MultiChannelAudioBuffer::getDeferredLoad() const noexcept -> std::shared_ptr<DeferredLoad> { return inspect (&Content::deferred); }

auto MultiChannelAudioBuffer::completeLoad (const std::shared_ptr<DeferredLoad>& load) -> SampleReference::Ptr
{
    if (load == nullptr)
        return nullptr;

    // Runs without the buffer's locks, so the audio thread and other readers are not held up by
    // the decoder.
    const auto loaded = load->decode();
    const auto ok = loaded != nullptr && loaded->isOk();

    // Several threads may arrive here with the same load. The first clears deferred through
    // showFile(), so the next finds a mismatch, returns false and announces nothing a second time.
    change (Announce::Yes,
            [&, samples = ok ? loaded->shareSamples() : share ({})] (Content& next)
            {
                // A later load has taken its place.
                if (next.deferred != load)
                    return false;

                // A mode chosen since stays: the file was loaded without one, and is the data behind the one chosen.
                const auto chosenProvider = next.xyzProvider;
                // showFile() also clears the XYZ provider, which is why that is saved before and
                // put back after.
                next.showFile (load->reference, loaded, samples);
                next.xyzProvider = chosenProvider;
                return true;
            });

    // The caller gets the decoded file even when a later load has kept it out of the buffer.
    return loaded;
}

// Called by getters too, so a getter may decode a file and call the listeners on the thread that
// asked.
void MultiChannelAudioBuffer::completeDeferredLoad() const
{
    // What the last load named is part of what this buffer holds, however late it is decoded.
    if (const auto load = getDeferredLoad())
        const_cast<MultiChannelAudioBuffer&> (*this).completeLoad (load);
}

bool MultiChannelAudioBuffer::loadSampleSet (const juce::String& reference, const juce::Identifier& providerId)
{
    // Null for an id that is unknown or deactivated.
    const auto source = findXYZProvider (providerId);
    const auto items = std::make_shared<juce::Array<XYZItem>>();
    auto ok = false;

    try
    {
        // Fills a list that nobody else can see yet, so a parse that fails halfway doesn't disturb
        // the one in use.
        ok = source != nullptr && source->parse (reference, *items);
    }
    catch (const juce::String&)
    {
        // A set with a sample missing is no set, which the result says. Emptied and announced: the part read before the
        // throw, kept unannounced, would leave the nodes views whose count no longer matches the list.
    }

    if (! ok)
        items->clear();

    // Without a provider for the id, the reference is kept and the mode becomes that of a single
    // file.
    change (source != nullptr ? Announce::Yes : Announce::No,
            [&] (Content& next)
            {
                next.reference = reference;
                next.xyzProvider = source;
                next.deferred = nullptr;

                // Without a provider nothing is announced, so the list that listeners know has to
                // stay in place.
                if (source != nullptr)
                    next.xyzItems = items;
            });

    return ok;
}

void MultiChannelAudioBuffer::loadFromEmbeddedData (const juce::AudioBuffer<float>& data, double sampleRate)
{
    // The data is copied in the capture, before the lock, and the caller's buffer is not needed
    // afterwards.
    change (Announce::Yes,
            [reference = juce::String ("{INTERNAL}"), wholeFile = copyAll (data), sampleRate] (Content& next)
            {
                next.reference = reference;
                next.wholeFile = next.rangeSamples = wholeFile;
                next.range = { 0, wholeFile->getNumSamples() };
                next.sampleRate = sampleRate;
                next.deferred = nullptr;
            });
}

void MultiChannelAudioBuffer::replaceBuffer (juce::AudioBuffer<float>&& newBuffer)
{
    // A load completed later would put the file's samples over the new ones, so it is finished
    // first.
    completeDeferredLoad();
    change (Announce::Yes, [samples = share (std::move (newBuffer))] (Content& next) { next.rangeSamples = samples; });
}

void MultiChannelAudioBuffer::setRange (juce::Range<int> newRange)
{
    const auto wholeFile = getWholeFile();
    // In a file of 1000 samples, [200, 1500) becomes [200, 1000), and the range gets a copy of 800
    // samples.
    const auto range = clip (newRange, { 0, wholeFile->getNumSamples() });

    if (range == getCurrentRange())
        return;

    // The whole range shares the file's samples again instead of copying them. In either case the
    // samples come from the file, so whatever was written to the old range is dropped.
    const auto isWhole = range == juce::Range (0, wholeFile->getNumSamples());

    change (Announce::Yes,
            [&, samples = isWhole ? wholeFile : copyRange (*wholeFile, range)] (Content& next)
            {
                // If another thread has loaded meanwhile, this range was meant for a file that is gone.
                if (next.wholeFile == wholeFile)
                {
                    next.range = range;
                    next.rangeSamples = samples;
                }
            });
}

void MultiChannelAudioBuffer::setLoopRange (juce::Range<int> newLoop)
{
    // Decoding sets the file's own loop, which would replace the new one if it came later.
    completeDeferredLoad();

    // Looking first spares the write lock when nothing would change. The edit clips again, because
    // the range may have changed in between.
    if (inspect ([&] (const Content& now) { return clip (newLoop, now.range) != now.loopRange; }))
        change (Announce::No, [&] (Content& next) { next.loopRange = clip (newLoop, next.range); });
}

namespace
{
// With the range [100, 500), a loop of [200, 900) gives [200, 500). An empty loop, or one that
// starts at 500 or later, gives the whole range. Clipping on reading leaves the stored loop as it
// is when setRange() changes the range.
juce::Range<int> getEffectiveLoop (juce::Range<int> loopRange, juce::Range<int> range)
{
    const auto hasLoop = ! loopRange.isEmpty() && loopRange.getStart() < range.getEnd();
    return hasLoop ? clip (loopRange, range) : range;
}
} // namespace

juce::Range<int> MultiChannelAudioBuffer::getLoopRange (bool relativeToRange) const
{
    completeDeferredLoad();

    // Relative to a range that starts at 100, a loop of [200, 500) is given as [100, 400). Both
    // ranges are read under one lock, so they belong together.
    return inspect ([relativeToRange] (const Content& now)
                    { return getEffectiveLoop (now.loopRange, now.range) - (relativeToRange ? now.range.getStart() : 0); });
}

juce::Range<int> MultiChannelAudioBuffer::getLoopRangeWhileLocked() const noexcept
{
    // Reads content directly, which is only valid while the caller holds the data lock. While a
    // file is still deferred, the range is empty and so is the result.
    return getEffectiveLoop (content.loopRange, content.range) - content.range.getStart();
}

auto MultiChannelAudioBuffer::getSnapshot() const -> Snapshot
{
    return inspect (
        [] (const Content& now)
        {
            // The stored rate and loop may still be those of the previous file, so empty values
            // are given in their place.
            if (now.deferred != nullptr)
                return Snapshot { now.wholeFile, now.rangeSamples, {}, {}, 0.0, true };

            return Snapshot { now.wholeFile, now.rangeSamples, now.range, getEffectiveLoop (now.loopRange, now.range), now.sampleRate, false };
        });
}

juce::Range<int> MultiChannelAudioBuffer::getCurrentRange() const
{
    completeDeferredLoad();
    return inspect (&Content::range);
}

juce::Range<int> MultiChannelAudioBuffer::getTotalRange() const { return { 0, getWholeFile()->getNumSamples() }; }

double MultiChannelAudioBuffer::getSampleRate() const
{
    completeDeferredLoad();
    return inspect (&Content::sampleRate);
}

Samples MultiChannelAudioBuffer::getWholeFile() const
{
    completeDeferredLoad();
    return inspect (&Content::wholeFile);
}

bool MultiChannelAudioBuffer::isWholeFile (const void* samples) const noexcept
{
    // Compares addresses only, so the caller must still hold the samples: the address of a freed
    // buffer can be used again.
    return inspect ([samples] (const Content& now) { return now.wholeFile.get() == samples; });
}

Samples MultiChannelAudioBuffer::getRangeSamples() const
{
    completeDeferredLoad();
    return inspect (&Content::rangeSamples);
}

bool MultiChannelAudioBuffer::isEmpty() const
{
    // Holding one file for both questions keeps a load in between from mixing the answers of two
    // files.
    const auto file = getWholeFile();
    return file->getNumChannels() == 0 || file->getNumSamples() == 0;
}

bool MultiChannelAudioBuffer::isNotEmpty() const
{
    const auto file = getWholeFile();
    return file->getNumChannels() > 0 || file->getNumSamples() > 0;
}

void MultiChannelAudioBuffer::makeRangeWritable()
{
    const auto wholeFile = getWholeFile();

    // If the pointers differ, the range already has samples of its own. A file without samples has
    // nothing to write.
    if (getRangeSamples() != wholeFile || wholeFile->getNumSamples() == 0)
        return;

    // The copy is made before the lock, and the edit checks again in case another thread has
    // replaced the samples. Announced, because views of the old samples would miss later writes.
    change (Announce::Yes,
            [&, own = copyAll (*wholeFile)] (Content& next)
            {
                if (next.rangeSamples == wholeFile)
                    next.rangeSamples = own;
            });
}

float* const* MultiChannelAudioBuffer::getWritePointers()
{
    makeRangeWritable();
    // These pointers don't keep the samples alive. They are good until something gives the range
    // other samples.
    return const_cast<float* const*> (getRangeSamples()->getArrayOfReadPointers());
}

juce::var MultiChannelAudioBuffer::getChannelBuffer (int channelIndex, bool wholeFile)
{
    // Without this, a script writing to the range would write into the file's samples, which
    // others may share.
    if (! wholeFile)
        makeRangeWritable();

    return shareChannel (wholeFile ? getWholeFile() : getRangeSamples(), channelIndex);
}

juce::var MultiChannelAudioBuffer::shareChannel (const Samples& samples, int channelIndex)
{
    // Also refuses negative indices.
    if (! juce::isPositiveAndBelow (channelIndex, samples->getNumChannels()))
        return juce::var::undefined();

    return new VariantBuffer (const_cast<float*> (samples->getArrayOfReadPointers()[channelIndex]), samples->getNumSamples(), samples);
}

// Each buffer keeps its own makers, filled from its controller's registry: in one table for the process, an instance's
// buffers would use the makers of another, which hold that instance's controller and pool, after it is gone.
void MultiChannelAudioBuffer::registerXYZProvider (const juce::Identifier& id, std::function<XYZProviderBase*()> makeProvider)
{
    const juce::ScopedLock guard (providerLock);

    if (std::none_of (xyzMakers.begin(), xyzMakers.end(), [&] (const auto& maker) { return maker.id == id; }))
        xyzMakers.push_back ({ id, std::move (makeProvider) });
}

void MultiChannelAudioBuffer::setDeactivatedXYZProviders (const juce::Array<juce::Identifier>& ids)
{
    // A provider in use is not removed. The ids take effect the next time findXYZProvider() is
    // asked.
    const juce::ScopedLock guard (providerLock);
    deactivatedXYZProviders = ids;
}

juce::Array<juce::Identifier> MultiChannelAudioBuffer::getDeactivatedXYZProviders() const
{
    const juce::ScopedLock guard (providerLock);
    return deactivatedXYZProviders;
}

juce::Array<juce::Identifier> MultiChannelAudioBuffer::getAvailableXYZProviders() const
{
    const juce::ScopedLock guard (providerLock);
    juce::Array<juce::Identifier> ids;

    for (const auto& maker : xyzMakers)
        if (! deactivatedXYZProviders.contains (maker.id))
            ids.add (maker.id);

    return ids;
}

/** The current provider if it has this id, or else a new one. */
auto MultiChannelAudioBuffer::findXYZProvider (const juce::Identifier& id) const -> XYZProviderBase::Ptr
{
    // Read before providerLock is taken, so this function doesn't wait for the content locks while
    // holding it.
    auto current = getXYZProvider();
    const juce::ScopedLock guard (providerLock);

    // Null stands for a single file. Deactivated ids are refused before the current provider is
    // considered, so being in use doesn't exempt it.
    if (id.toString() == "Single Sample" || deactivatedXYZProviders.contains (id))
        return nullptr;

    if (current != nullptr && current->getId() == id)
        return current;

    const auto maker = std::find_if (xyzMakers.begin(), xyzMakers.end(), [&] (const auto& entry) { return entry.id == id; });
    return maker != xyzMakers.end() ? maker->make() : nullptr;
}

void MultiChannelAudioBuffer::setXYZProvider (const juce::Identifier& id)
{
    // Only the mode changes: samples, items and reference stay, and listeners are not told. The
    // provider is found before the write lock is taken.
    change (Announce::No, [found = findXYZProvider (id)] (Content& next) { next.xyzProvider = found; });
}

auto MultiChannelAudioBuffer::getXYZProvider() const -> XYZProviderBase::Ptr { return inspect (&Content::xyzProvider); }

juce::String MultiChannelAudioBuffer::getXYZProviderId() const
{
    const auto current = getXYZProvider();
    return current != nullptr ? current->getId().toString() : juce::String();
}

bool MultiChannelAudioBuffer::isXYZ() const noexcept
{
    return inspect ([] (const Content& now) { return now.xyzProvider != nullptr; });
}

auto MultiChannelAudioBuffer::getXYZItems() const noexcept -> std::shared_ptr<const juce::Array<XYZItem>>
{
    return inspect (&Content::xyzItems);
}
// JUCE gives a default item for an empty array, so the result is null when there are no items.
auto MultiChannelAudioBuffer::getFirstXYZSample() const noexcept -> SampleReference::Ptr { return getXYZItems()->getFirst().data; }

juce::Identifier MultiChannelAudioBuffer::parseXYZProviderId (const juce::String& reference)
{
    if (! reference.startsWith ("{XYZ::"))
        return {};

    // "{XYZ::SFZ}piano.sfz" is cut to "{XYZ::SFZ" and then to "SFZ". Cutting at the brace first
    // keeps colons in the file name out of it.
    const auto id = reference.upToFirstOccurrenceOf ("}", false, false).fromLastOccurrenceOf (":", false, false);
    // JUCE asserts on an Identifier made from empty text, so "{XYZ::}" gives a null one, and
    // load() treats that reference as a single file.
    return id.isEmpty() ? juce::Identifier() : juce::Identifier (id);
}
} // namespace vexa
