#pragma once

#include "data/ComplexDataUIBase.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

namespace vexa
{
/** Carries samples from the audio thread to a display.

    A write never waits: one that meets a resize is dropped. On each event the buffer copies itself into its read buffer
    before any other listener is called, and displays draw from that. It has no size until it is given one.
*/
class SimpleRingBuffer final : public ComplexDataUIBase, private ComplexDataUIUpdaterBase::EventListener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SimpleRingBuffer>;

    /** What a buffer shows. It selects the property object, and by that the display. */
    enum class DisplayType
    {
        Plain = 0,
        ModPlotter = 1000,
        AttackRelease = 2001,
        Ahdsr = 2002,
        Spectrum = 3001,
        Oscilloscope = 3002,
        Goniometer = 3003,
        Oscillator = 9000
    };

    /** What feeds a buffer. One that is deleted off the message thread must call setCurrentWriter (nullptr) first. */
    class WriterBase
    {
    public:
        virtual ~WriterBase() = default;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (WriterBase)
    };

    /** Decides which sizes a buffer may have and how it is drawn. Any thread but the audio thread. */
    class PropertyObject : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<PropertyObject>;

        static constexpr auto bufferLengthId = "BufferLength", numChannelsId = "NumChannels";

        explicit PropertyObject (WriterBase* bufferWriter = nullptr) : writer (bufferWriter) {}

        virtual DisplayType getTypeIndex() const noexcept { return DisplayType::Plain; }
        bool isModPlotterType() const noexcept { return getTypeIndex() == DisplayType::ModPlotter; }

        /** The nearest size that is allowed: here 512 to 131072 samples, and one or two channels. */
        virtual int constrainLength (int numSamples) const;
        virtual int constrainNumChannels (int numChannels) const;

        virtual void attachToBuffer (SimpleRingBuffer*);

        /** "BufferLength" and "NumChannels" read and set the size of the attached buffer. */
        virtual juce::var getProperty (const juce::Identifier&) const;
        virtual void setProperty (const juce::Identifier&, const juce::var& value);
        juce::Array<juce::Identifier> getPropertyIds() const;

        /** Turns the fresh copy into what is drawn. Called under the read-buffer lock, with a buffer that has a size. */
        virtual void postProcessReadBuffer (juce::AudioBuffer<float>&) {}

        /** Here, the peaks of the first channel of the read buffer, with the start of the value range at the bottom. The path
            starts and ends at startValue, from 0 at the bottom to 1 at the top.
        */
        virtual juce::Path createPath (juce::Range<int> sampleRange, juce::Range<float> valueRange, juce::Rectangle<float> targetBounds,
                                       double startValue) const;

    protected:
        SimpleRingBuffer* getBuffer() const noexcept { return buffer; }

        /** Only under the read-buffer lock. */
        WriterBase* getWriter() const noexcept { return writer; }

        void storeProperty (const juce::Identifier&, const juce::var& value);

        /** The number that is stored under this id, or 0. */
        int getStoredSize (const juce::Identifier&) const;

        /** A copy of one channel of the read buffer. Empty if there is no such channel. */
        std::vector<float> copyReadChannel (int channel) const;

        static void stretchToFill (juce::Path&, juce::Rectangle<float> area);

        /** Guards the properties, a subclass's included. Never held while calling the buffer. */
        juce::CriticalSection propertyLock;

    private:
        friend class SimpleRingBuffer;

        juce::NamedValueSet propertyValues;
        juce::WeakReference<WriterBase> writer;
        juce::WeakReference<SimpleRingBuffer> buffer;
    };

    SimpleRingBuffer();
    ~SimpleRingBuffer() override;

    juce::String toBase64String() const override { return {}; }
    bool fromBase64String (const juce::String&) override { return true; }

    /** The property object has the last word. Another size clears the buffer and is announced at once. Allocates. */
    void setRingBufferSize (int numChannels, int numSamples);
    int getNumChannels() const noexcept { return channelCount; }
    int getNumSamples() const noexcept { return length; }

    // For the audio thread.
    void write (const float* const* channels, int numChannels, int numSamples) noexcept;
    void write (const juce::AudioBuffer<float>& block, int startSample, int numSamples) noexcept;

    /** The same value into every channel. Single samples tell the displays only now and then. */
    void writeValue (double value, int numSamples) noexcept;

    /** Silences the ring and starts it again at 0; returns the write position it had. Does nothing while another thread
        resizes it.
    */
    int clear() noexcept;

    /** From now on writes go round a window of this many samples at the start, so that a period stands still. -1 ends that. */
    void setSyncLength (double numSamples) noexcept;

    /** How much of the buffer is in use. */
    int getDisplayLength() const noexcept;

    /** Copies the samples, oldest first; a buffer below 4096 samples is copied as it lies. Waits for a write that is copying,
        and copies again if another began meanwhile. Returns how many were written since the last read, or 0 while synced or
        being resized.
    */
    int read (juce::AudioBuffer<float>& target);

    /** Hold getReadBufferLock() while using it, and resize nothing meanwhile. */
    const juce::AudioBuffer<float>& getReadBuffer() const noexcept { return readBuffer; }
    const juce::CriticalSection& getReadBufferLock() const noexcept { return readBufferLock; }

    /** A VariantBuffer that shares a channel of the read buffer and outlives a resize. Undefined if there is no such channel. */
    juce::var getReadChannel (int channel) const;

    /** The ring itself, for writers that keep values at fixed places. Never null. Waits for a resize on another thread. */
    std::shared_ptr<juce::AudioBuffer<float>> getWriteBuffer() const noexcept;

    /** Writers skip a buffer that is not active. */
    void setActive (bool shouldBeActive) noexcept { active = shouldBeActive; }
    bool isActive() const noexcept { return active; }

    /** -1 until the writer sets it. */
    void setSamplerate (double newRate) noexcept { samplerate = newRate; }
    double getSamplerate() const noexcept { return samplerate; }

    /** The property object draws for this writer from now on. Once it returns, the old one is no longer in use. */
    void setCurrentWriter (WriterBase*);
    WriterBase* getCurrentWriter() const;

    /** The form for the audio thread. */
    bool isCurrentWriter (const WriterBase* candidate) const noexcept { return writerIdentity == candidate; }

    /** Fits the size to the new object, and clears the buffer. Returns what clear() does. */
    int setPropertyObject (PropertyObject::Ptr);

    /** Never null. */
    PropertyObject::Ptr getPropertyObject() const;

    /** The writer asks for a type, and the owner of the buffer then has ensurePropertyObjectType() install it. */
    void setRequestedType (DisplayType type) noexcept { requestedType = type; }
    DisplayType getRequestedType() const noexcept { return requestedType; }
    void ensurePropertyObjectType();

    /** Null for a type that has no object of its own. */
    static PropertyObject::Ptr makePropertyObjectForType (DisplayType, WriterBase*);

    juce::Array<juce::Identifier> getPropertyIds() const { return getPropertyObject()->getPropertyIds(); }
    juce::var getProperty (const juce::Identifier& id) const { return getPropertyObject()->getProperty (id); }
    void setProperty (const juce::Identifier& id, const juce::var& value) { getPropertyObject()->setProperty (id, value); }

private:
    template <typename Function>
    void append (int numSamples, Function&& writeRun) noexcept;

    void writeFrom (const float* const* channels, int numChannels, int startSample, int numSamples) noexcept;

    /** Marks a write for the time it copies, so that a read can wait for it and see whether another came meanwhile. */
    struct WriteScope;
    void copyWhole (juce::AudioBuffer<float>& target, int count, int oldest) const noexcept;
    void resetPositions() noexcept;
    void resizeReadBuffer();
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var) override;

    std::shared_ptr<juce::AudioBuffer<float>> internalBuffer; // replaced under the write lock
    std::atomic<int> channelCount { 0 }, length { 0 };
    std::atomic<int> writeIndex { 0 }, numAvailable { 0 }, updateCounter { 0 };
    std::atomic<double> syncLength { -1.0 }, syncWritePosition { 0.0 }, samplerate { -1.0 };
    std::atomic<bool> active { true }, isNotifying { false }, isBeingWritten { false };
    std::atomic<unsigned> writesBegun { 0 };
    std::atomic<DisplayType> requestedType { DisplayType::Plain };
    std::atomic<const WriterBase*> writerIdentity { nullptr };

    juce::CriticalSection readBufferLock; // guards the four below
    std::shared_ptr<juce::AudioBuffer<float>> readStorage;
    juce::AudioBuffer<float> readBuffer;
    PropertyObject::Ptr properties;
    juce::WeakReference<WriterBase> currentWriter;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SimpleRingBuffer)
};
} // namespace vexa
