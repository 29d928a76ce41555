#pragma once

#include "data/ComplexDataUIBase.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <mutex>

namespace plyx
{
struct ExternalData;
}

namespace vexa
{
class VexaEvent;
struct NotePlayData;

/** An audio file in memory, or a set of samples that are chosen by key, velocity and round-robin group (an XYZ set).

    Its text form is a reference, which a provider turns into samples. Any thread but the audio thread may load. Samples are
    prepared first and then swapped in under the write lock, and listeners hear of it before that lock is released, so a node
    can take its new view while the audio thread is kept out. The getters never wait for those listeners.
*/
class MultiChannelAudioBuffer final : public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MultiChannelAudioBuffer>;

    /** Never null. It stays as it is for whoever holds it, whatever is loaded afterwards. */
    using Samples = std::shared_ptr<const juce::AudioBuffer<float>>;

    /** What a provider has loaded. */
    struct SampleReference : juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<SampleReference>;

        explicit SampleReference (bool ok = true, const juce::String& referenceText = {});

        bool isOk() const noexcept { return r.wasOk(); }

        /** The samples, shared rather than copied: they stay for as long as they are held. */
        Samples shareSamples();

        /** Nobody writes these once a provider has returned them, so those who load them may share them. */
        juce::AudioBuffer<float> buffer;

        /** The samples, where `buffer` only refers to them (and so does a plain copy of it). */
        std::shared_ptr<const juce::AudioBuffer<float>> storage;

        juce::Result r;
        juce::String reference; ///< As the provider spells it.
        juce::Range<int> loopRange;
        double sampleRate = 0.0;
    };

    class DataProvider : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<DataProvider>;

        /** Null, or not ok, if there is nothing to load. */
        virtual SampleReference::Ptr loadFile (const juce::String& reference) = 0;

        /** What loadFile() would give without decoding anything, or null where it would have to decode. */
        virtual SampleReference::Ptr findLoadedFile (const juce::String& /*reference*/) { return nullptr; }

        /** The file on disk that the reference names, if any. */
        virtual juce::File normaliseReference (const juce::String& reference) = 0;

        /** Where file browsers start. */
        virtual juce::File getRootDirectory() { return rootDirectory; }
        virtual void setRootDirectory (const juce::File& folder) { rootDirectory = folder; }

        /** Never null. */
        SampleReference::Ptr loadFileFromDisk (const juce::File&, const juce::String& reference);

    protected:
        /** A subclass registers the formats that it reads. */
        juce::AudioFormatManager formatManager;

    private:
        juce::File rootDirectory;

        JUCE_DECLARE_WEAK_REFERENCEABLE (DataProvider)
    };

    /** A file that a load has named and left to be decoded. Whoever asks for its samples first decodes them through the
        provider, on their own thread, and whoever asks meanwhile waits for them. */
    class DeferredLoad
    {
    public:
        DeferredLoad (DataProvider::Ptr source, const juce::String& referenceText) : reference (referenceText), provider (std::move (source))
        {
        }

        /** Null, or not ok, if the file gives no audio. Only the first call decodes. */
        SampleReference::Ptr decode();

        const juce::String reference;

    private:
        std::mutex lock;
        DataProvider::Ptr provider;
        SampleReference::Ptr loaded;
        bool isDecoded = false;
    };

    struct XYZItem
    {
        bool matches (int noteNumber, int velocity, int group) const noexcept
        {
            return veloRange.contains (velocity) && keyRange.contains (noteNumber) && rrGroup == group;
        }

        juce::Range<int> veloRange, keyRange;
        double root = 0.0;
        int rrGroup = 0;
        SampleReference::Ptr data;
    };

    // See XYZProvider.h.
    class XYZPool;
    class XYZProviderBase;

    class Listener : public ComplexDataUIUpdaterBase::EventListener
    {
    public:
        virtual void bufferWasLoaded() = 0;
        virtual void bufferWasModified() = 0;
        virtual void playbackPositionChanged (int /*position*/) {}

        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var value) override;
    };

    MultiChannelAudioBuffer();
    ~MultiChannelAudioBuffer() override;

    void addListener (Listener* listener) { getUpdater().addEventListener (listener); }
    void removeListener (Listener* listener) { getUpdater().removeEventListener (listener); }

    void setProvider (DataProvider::Ptr);
    DataProvider::Ptr getProvider() const;

    /** Loads. False for the reference that is loaded already, which does nothing, and for one that gives no audio, which
        empties the buffer but is kept as the text form.
    */
    bool fromBase64String (const juce::String& reference) override;
    juce::String toBase64String() const override;

    /** While this is on, a load of a file that the provider would have to decode takes the reference at once and leaves
        the decoding for later: for an owner that prepares what it plays on a thread of its own, so that the thread that
        loads never waits for a decoder. Listeners hear of the load at once, and again once its samples are in place.
        Until then the buffer is empty for the audio thread; the other getters of the samples, the range and the rate
        decode the file on the spot if nobody has yet, so that whoever needs them at once has them at once.
    */
    void setDefersDecoding (bool shouldDefer) noexcept { defersDecoding = shouldDefer; }

    /** The load whose file is still to be decoded, or null. This decodes nothing. */
    std::shared_ptr<DeferredLoad> getDeferredLoad() const noexcept;

    /** Decodes the file of a deferred load unless that is done and, if no other load has come since, puts its samples in
        place and tells the listeners, on this thread. Not for the audio thread. Gives what the decoder gave. */
    SampleReference::Ptr completeLoad (const std::shared_ptr<DeferredLoad>&);

    /** While this is on, a load that changes the reference is a step of the undo manager, whether or not it gives audio. */
    void setUseUndoForLoads (bool shouldUseUndo) noexcept { useUndoForLoads = shouldUseUndo; }
    bool isUsingUndoForLoads() const noexcept { return useUndoForLoads; }

    /** Takes a copy of audio that has no file, under the reference "{INTERNAL}". */
    void loadFromEmbeddedData (const juce::AudioBuffer<float>&, double sampleRate);

    /** Replaces the samples that are played, and leaves the file and its ranges alone. */
    void replaceBuffer (juce::AudioBuffer<float>&&);

    /** The part of the file that is played. It is clipped to the file. */
    void setRange (juce::Range<int>);
    juce::Range<int> getCurrentRange() const;
    juce::Range<int> getTotalRange() const;

    /** In samples of the file. It is clipped to the range, and nobody is told. */
    void setLoopRange (juce::Range<int>);

    /** The whole range if there is no loop in it. */
    juce::Range<int> getLoopRange (bool relativeToRange = false) const;

    double getSampleRate() const;
    /** Without channels or without samples. */
    bool isEmpty() const;

    /** With channels or with samples: a file with channels and no samples is both empty and not empty. */
    bool isNotEmpty() const;

    /** The file as it was loaded, which may be shared with its pool and with other slots: nothing writes it. */
    Samples getWholeFile() const;

    /** Until something asks to write them, the samples of a range that covers the whole file are the whole file's. */
    Samples getRangeSamples() const;

    /** What the buffer shows now, taken at once. */
    struct Snapshot
    {
        Samples wholeFile, rangeSamples;
        juce::Range<int> range;
        juce::Range<int> loopRange; ///< As getLoopRange (false) gives it.
        double sampleRate = 0.0;
        bool isWaitingForTheFile = false;
    };

    /** For views on the message thread: this decodes nothing and waits for no decoder. While a file is left to be
        decoded, it is an empty file with no rate. */
    Snapshot getSnapshot() const;

    /** A VariantBuffer that shares a channel of these samples, or an undefined value if there is no such channel. */
    static juce::var shareChannel (const Samples&, int channelIndex);

    /** Whether these are the samples of the whole file, so that those who keep them may share them rather than copy
        them. This decodes nothing. */
    bool isWholeFile (const void* samples) const noexcept;

    /** The samples of the range, for the audio thread. Good only while the data lock is held. */
    const juce::AudioBuffer<float>& getBuffer() const noexcept { return *content.rangeSamples; }

    /** The samples of the range, which become this buffer's own first if they are the whole file's: then listeners
        hear that they were replaced. Not for the audio thread. */
    float* const* getWritePointers();

    /** A VariantBuffer that shares the channel's samples, or an undefined value if there is no such channel. Those of
        the range may be written, as getWritePointers() lets them be; those of the whole file are only to be read. */
    juce::var getChannelBuffer (int channelIndex, bool wholeFile);

    /** Offers a kind of XYZ set to this buffer. An id that it knows already is ignored. */
    void registerXYZProvider (const juce::Identifier&, std::function<XYZProviderBase*()> makeProvider);

    /** The ids that this buffer refuses. */
    void setDeactivatedXYZProviders (const juce::Array<juce::Identifier>&);
    juce::Array<juce::Identifier> getDeactivatedXYZProviders() const;

    /** The registered ids that are not refused. "Single Sample" is not among them. */
    juce::Array<juce::Identifier> getAvailableXYZProviders() const;

    /** Any id that is not available means a single file. */
    void setXYZProvider (const juce::Identifier&);
    juce::ReferenceCountedObjectPtr<XYZProviderBase> getXYZProvider() const;
    juce::String getXYZProviderId() const;
    bool isXYZ() const noexcept;

    /** Never null. */
    std::shared_ptr<const juce::Array<XYZItem>> getXYZItems() const noexcept;
    SampleReference::Ptr getFirstXYZSample() const noexcept;

    /** "SFZ" for "{XYZ::SFZ}piano.sfz", and null for a reference of another form. */
    static juce::Identifier parseXYZProviderId (const juce::String& reference);

    /** Finds what to play for a note, on the audio thread. False if nothing matches or a load is under way. */
    static bool findXYZSample (const plyx::ExternalData&, NotePlayData&, const VexaEvent&) noexcept;

private:
    class UndoableBufferLoad;

    enum class Announce
    {
        No,
        Yes
    };

    /** Everything that a load changes together. */
    struct Content
    {
        juce::String reference;
        Samples wholeFile, rangeSamples;
        juce::Range<int> range, loopRange;
        double sampleRate = 0.0;
        juce::ReferenceCountedObjectPtr<XYZProviderBase> xyzProvider;
        std::shared_ptr<const juce::Array<XYZItem>> xyzItems;
        std::shared_ptr<DeferredLoad> deferred;

        /** As a load of a single file leaves it, with what the provider gave for the reference and its samples, which
            are made before the lock. */
        void showFile (const juce::String& reference, const SampleReference::Ptr& loaded, Samples samples);
    };

    struct XYZMaker
    {
        juce::Identifier id;
        std::function<XYZProviderBase*()> make;
    };

    template <typename Function>
    auto inspect (Function&&) const;

    template <typename Function>
    void change (Announce, Function&&);

    bool load (const juce::String& reference);
    void completeDeferredLoad() const;

    /** As getLoopRange (true), for a reader that holds the data lock: it decodes nothing and takes no lock. */
    juce::Range<int> getLoopRangeWhileLocked() const noexcept;
    void makeRangeWritable();
    bool loadSingleFile (const juce::String& reference);
    bool loadSampleSet (const juce::String& reference, const juce::Identifier& providerId);
    juce::ReferenceCountedObjectPtr<XYZProviderBase> findXYZProvider (const juce::Identifier&) const;

    Content content;              // changed under the write lock and contentLock together, so either is enough to read it
    mutable SpinLock contentLock; // held only for the swap
    std::atomic<bool> useUndoForLoads { false }, defersDecoding { false };

    juce::CriticalSection providerLock; // guards the three below
    DataProvider::Ptr provider;
    std::vector<XYZMaker> xyzMakers;
    juce::Array<juce::Identifier> deactivatedXYZProviders;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiChannelAudioBuffer)
};
} // namespace vexa
