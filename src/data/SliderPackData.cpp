/*
 * Keeps a row of slider values in a shared block of floats and reports changes through the
 * updater. Reading and changing values takes the read side of the data lock and touches each float
 * atomically; moving or resizing the span takes the write side, in resizeInPlace() and install().
 * The first reuses a preallocated block, the second puts another block in place. Edits with undo
 * run as an action that calls the same setters again without undo.
 */
#include "data/SliderPackData.h"

#include "base/values/FloatSanitizers.h"
#include "data/FloatText.h"
#include "data/LiveSamples.h"

namespace vexa
{
namespace
{
using ReadLock = SpinReadWriteLock::ScopedReadLock;
using WriteLock = SpinReadWriteLock::ScopedWriteLock;

// Anything but an array gives an empty list.
std::vector<float> toFloats (const juce::var& list)
{
    const auto* elements = list.getArray();
    return elements != nullptr ? std::vector<float> (elements->begin(), elements->end()) : std::vector<float>();
}

// Works on a copy, so the caller's values stay as they were.
VariantBuffer::Ptr sanitisedBufferOf (std::span<const float> values)
{
    auto buffer = VariantBuffer::copyOf (values);
    FloatSanitizers::sanitizeFloatArray (buffer->getSamples());
    return buffer;
}

/** As many of the values as fit, followed by the filler. */
VariantBuffer::Ptr resizedBufferOf (const juce::Array<float>& values, int size, float filler)
{
    VariantBuffer::Ptr buffer = new VariantBuffer (size);
    buffer->fill (filler);
    std::copy_n (values.begin(), std::min (size, values.size()), buffer->getSamples().begin());
    return buffer;
}
} // namespace

// One undoable edit, of a single slider or of the whole row. It calls the public setters with
// their default of no undo manager, because going through the manager again would record the edit
// a second time.
class SliderPackData::SliderPackAction final : public juce::UndoableAction
{
public:
    /** With an index, the arrays hold that slider's value alone. */
    SliderPackAction (SliderPackData& pack, std::optional<int> slider, juce::Array<float> before, juce::Array<float> after,
                      juce::NotificationType notificationType)
        : data (&pack), index (slider), oldData (std::move (before)), newData (std::move (after)), notification (notificationType)
    {
    }

    bool perform() override { return apply (newData); }
    bool undo() override { return apply (oldData); }

private:
    bool apply (const juce::Array<float>& newValues)
    {
        // The undo history can outlive the pack. The weak reference is then null, and the action
        // reports failure.
        if (data == nullptr)
            return false;

        if (index)
            data->setValue (*index, newValues.getFirst(), notification);
        else
            data->setFromFloatArray (newValues, notification);

        return true;
    }

    const juce::WeakReference<SliderPackData> data;
    const std::optional<int> index;
    const juce::Array<float> oldData, newData;
    const juce::NotificationType notification;
};

void SliderPackData::Listener::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    using EventType = ComplexDataUIUpdaterBase::EventType;

    switch (type)
    {
        case EventType::DisplayIndex: displayedIndexChanged (connectedPack, value); break;
        // The value is the index of the changed slider, or -1 for all.
        case EventType::ContentChange: sliderValuesChanged (connectedPack, value); break;
        case EventType::ContentRedirected: sliderCountChanged (connectedPack); break;
        case EventType::Idle: break;
    }
}

// There is no block yet, so this goes through install() and creates the first one, filled with the
// default value.
SliderPackData::SliderPackData() { setNumSliders (16); }

void SliderPackData::addListener (Listener* listener)
{
    // Set before registering, so that the first event already finds its pack.
    listener->connectedPack = this;
    getUpdater().addEventListener (listener);
}

void SliderPackData::removeListener (Listener* listener)
{
    getUpdater().removeEventListener (listener);
    listener->connectedPack = nullptr;
}

int SliderPackData::getNumSliders() const noexcept
{
    const ReadLock guard (getDataLock());
    return (int) values.size();
}

float SliderPackData::getValue (int index) const noexcept
{
    const ReadLock guard (getDataLock());
    return juce::isPositiveAndBelow (index, (int) values.size()) ? LiveSamples::load (values[(size_t) index]) : getDefaultValue();
}

bool SliderPackData::setValue (int index, float value, juce::NotificationType notification, bool useUndoManager)
{
    // The old value is read here, before the manager performs the action, and is what undo writes
    // back.
    if (auto* manager = getUndoManager (useUndoManager))
        return manager->perform (new SliderPackAction (*this, index, { getValue (index) }, { value }, notification));

    auto stored = false;

    // The read side is enough, because a float changes but the span doesn't. The lock ends with
    // this statement, so the message below goes out without it.
    if (const ReadLock guard (getDataLock()); juce::isPositiveAndBelow (index, (int) values.size()))
    {
        LiveSamples::store (values[(size_t) index], FloatSanitizers::sanitizeFloatNumber (value));
        stored = true;
    }

    getUpdater().sendContentChangeMessage (notification, index);
    return stored;
}

void SliderPackData::setFromFloatArray (const juce::Array<float>& newValues, juce::NotificationType notification, bool useUndoManager)
{
    if (auto* manager = getUndoManager (useUndoManager))
    {
        manager->perform (new SliderPackAction (*this, std::nullopt, copyValues(), newValues, notification));
        return;
    }

    {
        const ReadLock guard (getDataLock());

        // With 16 sliders and 4 new values, the first 4 change and the other 12 keep theirs.
        for (size_t i = 0; i < std::min (values.size(), (size_t) newValues.size()); ++i)
        {
            auto value = newValues[(int) i];
            LiveSamples::store (values[i], FloatSanitizers::sanitizeFloatNumber (value));
        }
    }

    getUpdater().sendContentChangeMessage (notification, -1);
}

void SliderPackData::writeToFloatArray (juce::Array<float>& target) const
{
    const ReadLock guard (getDataLock());

    for (const auto& value : values)
        target.add (LiveSamples::load (value));
}

juce::Array<float> SliderPackData::copyValues() const
{
    juce::Array<float> copy;
    writeToFloatArray (copy);
    return copy;
}

juce::var SliderPackData::getDataArray()
{
    const ReadLock guard (getDataLock());
    const auto samples = dataBuffer->getSamples();

    // A script may have pointed the buffer at other samples. If it no longer covers exactly the
    // sliders, hand out a new one on the pack's own storage instead.
    if (samples.data() == values.data() && samples.size() == values.size())
        return dataBuffer.get();

    return new VariantBuffer (values.data(), (int) values.size(), storage);
}

VariantBuffer::Owner SliderPackData::getStorage() const noexcept
{
    const ReadLock guard (getDataLock());
    return storage;
}

void SliderPackData::setNumSliders (int count)
{
    if (count <= 0 || count == getNumSliders())
        return;

    // A preallocated pack just moves the end of its span, and the empty list means that no values
    // are copied. Otherwise the values move to a new block of the requested size, which is
    // prepared before install() takes the lock.
    if (! resizeInPlace (count, {}))
        install (resizedBufferOf (copyValues(), count, defaultValue), count, false);

    getUpdater().sendContentRedirectedMessage();
}

void SliderPackData::swapData (VariantBuffer::Ptr buffer, bool notify)
{
    if (buffer == nullptr)
        return;

    // A buffer with an owner can be shared, since holding the owner keeps its samples alive. One
    // without an owner only borrows its samples, so they are copied.
    if (! resizeInPlace (buffer->size(), buffer->getSamples()))
        install (buffer->getOwner() != nullptr ? buffer : VariantBuffer::copyOf (buffer->getSamples()), buffer->size(), false);

    // This reaches listeners as sliderCountChanged(), even if the new buffer is as long as the old
    // one.
    if (notify)
        getUpdater().sendContentRedirectedMessage();
}

void SliderPackData::setFromVar (const juce::var& data)
{
    swapData (data.isArray() ? sanitisedBufferOf (toFloats (data)) : VariantBuffer::Ptr (VariantBuffer::fromVar (data)), false);
}

void SliderPackData::setPreallocatedLength (int length)
{
    length = std::max (0, length);

    if (length == preallocatedLength)
        return;

    const auto current = copyValues();
    // Turning preallocation off moves the values to a block of just their number. Turning it on
    // with length 128 and 16 sliders makes a block of 128 that shows 16; with length 8, the first
    // 8 sliders remain.
    const auto capacity = length > 0 ? length : current.size();
    install (resizedBufferOf (current, capacity, 0.0f), std::min (capacity, current.size()), length > 0);
    getUpdater().sendContentRedirectedMessage();
}

/** False if the pack is not preallocated. */
bool SliderPackData::resizeInPlace (int count, std::span<const float> newValues)
{
    // A quick way out without the lock. The test is repeated under the lock, because another
    // thread may have changed the mode in between.
    if (preallocatedLength == 0)
        return false;

    const WriteLock guard (getDataLock());

    if (preallocatedLength == 0)
        return false;

    // The span keeps its start and changes its length, so nothing is allocated. The count is
    // capped: asking for 40 with 32 preallocated gives 32.
    values = { values.data(), (size_t) std::min (count, preallocatedLength.load()) };
    LiveSamples::copy (values.data(), newValues.data(), (int) std::min (values.size(), newValues.size()));
    // Scripts that hold this buffer see the new length too.
    dataBuffer->setExternalData (values.data(), (int) values.size(), storage);
    return true;
}

/** Makes the first samples of the buffer the sliders. */
void SliderPackData::install (VariantBuffer::Ptr buffer, int count, bool asPreallocated)
{
    // Declared before the lock, so that what is swapped out is freed after it.
    auto newStorage = buffer->getOwner();
    const WriteLock guard (getDataLock());

    // The count must not exceed the buffer's size. Each caller passes the size itself or something
    // smaller.
    values = buffer->getSamples().first ((size_t) count);
    storage.swap (newStorage);
    preallocatedLength = asPreallocated ? buffer->size() : 0;

    // A preallocated pack keeps the buffer that scripts already hold.
    if (asPreallocated)
        dataBuffer->setExternalData (values.data(), count, storage);
    else
        std::swap (dataBuffer, buffer);
}

juce::String SliderPackData::toBase64() const
{
    const auto current = copyValues();
    return encodeFloats ({ current.begin(), current.end() });
}

void SliderPackData::fromBase64 (const juce::String& text)
{
    // A text that can't be decoded or holds no whole float leaves the sliders as they are.
    if (const auto decoded = decodeFloats (text); decoded && ! decoded->empty())
        swapData (sanitisedBufferOf (*decoded), true);
}

bool SliderPackData::fromBase64String (const juce::String& text)
{
    fromBase64 (text);
    // This tells whether the pack has sliders now, whether or not they came from the text.
    return getNumSliders() > 0;
}

juce::String SliderPackData::varArrayToBase64 (const juce::var& list) { return encodeFloats (toFloats (list)); }

juce::var SliderPackData::base64ToVarArray (const juce::String& text)
{
    juce::Array<juce::var> list;

    for (const auto value : decodeFloats (text).value_or (std::vector<float>()))
        list.add (value);

    return list;
}

void SliderPackData::setDisplayedIndex (int index)
{
    // Stored before the message, so that whoever reacts to it reads the new index.
    nextIndexToDisplay = index;
    sendDisplayIndexMessage ((float) index);
}

void SliderPackData::setRange (double minimum, double maximum, double newStepSize) noexcept
{
    rangeStart = minimum;
    // A maximum below the minimum gives an empty range: 5 and 2 become 5 to 5.
    rangeEnd = std::max (minimum, maximum);
    stepSize = newStepSize;
}
} // namespace vexa
