/*
 * Holds the storage and arithmetic of script buffers. A buffer has either a span with the owner
 * that keeps it alive, or a link to another buffer, and getSamples() settles which on each call,
 * so the arithmetic and the checks needn't tell them apart. Pointing a buffer at new samples goes
 * through setExternalData(), which also ends a window. Operations on two buffers check the length
 * first, because the loops behind them take their count from one side.
 */
#include "data/VariantBuffer.h"

#include "base/values/FloatSanitizers.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
namespace
{
using FloatSanitizers::sanitizeFloatArray;
using FloatSanitizers::sanitizeFloatNumber;

void requireLength (const VariantBuffer& buffer, int needed, const char* role, int reportedSize)
{
    if (buffer.size() < needed)
        throw juce::String (role) + " buffer too small: " + juce::String (reportedSize);
}

template <typename Operation>
void combine (std::span<float> samples, std::span<const float> others, Operation operation)
{
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = operation (samples[i], others[i]);
}

/** The two may be overlapping windows. */
void copySanitised (std::span<float> destination, std::span<const float> source)
{
    // memmove() must not get a null pointer, even for zero bytes, and an empty span may hold one.
    if (! source.empty())
        std::memmove (destination.data(), source.data(), source.size_bytes());

    // Covers the whole destination: after copyTo() into a longer buffer, the tail keeps its
    // samples but is sanitised too.
    sanitizeFloatArray (destination);
}
} // namespace

VariantBuffer::VariantBuffer (int numSamples)
{
    allocate (numSamples);
    addMethods();
}

VariantBuffer::VariantBuffer (float* data, int numSamples, Owner dataOwner)
{
    setExternalData (data, numSamples, std::move (dataOwner));
    addMethods();
}

VariantBuffer::Ptr VariantBuffer::copyOf (std::span<const float> source)
{
    Ptr copy = new VariantBuffer ((int) source.size());
    std::copy (source.begin(), source.end(), copy->samples.begin());
    return copy;
}

VariantBuffer* VariantBuffer::fromVar (const juce::var& value) noexcept { return dynamic_cast<VariantBuffer*> (value.getObject()); }

// Copies what getSamples() shows, so the clone of a window has storage of its own and is no second
// window.
juce::DynamicObject::Ptr VariantBuffer::clone() { return copyOf (getSamples()).get(); }

void VariantBuffer::writeAsJSON (juce::OutputStream& out, int, bool, int) { juce::JSON::writeToStream (out, toDebugString()); }

void VariantBuffer::allocate (int numSamples)
{
    if (numSamples <= 0)
        return detach();

    // The type-erased owner still deletes the vector correctly, and whoever holds getOwner() keeps
    // these samples after the buffer has moved on.
    const auto storage = std::make_shared<std::vector<float>> ((size_t) numSamples);
    setExternalData (storage->data(), numSamples, storage);
}

void VariantBuffer::setExternalData (float* data, int numSamples, Owner dataOwner) noexcept
{
    // Null data counts as empty whatever the length says, and a negative length as 0.
    samples = { data, data != nullptr ? (size_t) std::max (0, numSamples) : 0 };
    owner = std::move (dataOwner);
    // Without this, getSamples() would go on reading the other buffer.
    referencedBuffer = nullptr;
}

void VariantBuffer::referToData (VariantBuffer* other, int offset, int numSamples)
{
    // Walks the whole chain, as any loop would make getSamples() recurse forever: if A is a window
    // on B, B can't refer to A. Nothing has changed yet when this throws.
    for (auto* link = other; link != nullptr; link = link->referencedBuffer.get())
        if (link == this)
            throw juce::String ("A buffer can't refer to itself");

    // Taken before detach(), which may drop the last reference to the chain that keeps the target
    // alive.
    const Ptr target (other);
    detach();

    if (target == nullptr)
        return;

    // With 10 samples, offset 8 and count 5, the start is 8 and only 2 are available, so the
    // window gets 2.
    const auto start = juce::jlimit (0, target->size(), offset), available = target->size() - start;
    referencedBuffer = target;
    windowStart = (size_t) start;
    windowLength = (size_t) (numSamples < 0 ? available : std::min (numSamples, available));
}

void VariantBuffer::truncate (int numSamples) noexcept
{
    // Cuts both lengths, since just one of them is in use. The target of a window keeps its own
    // length.
    const auto length = (size_t) std::max (0, numSamples);
    samples = samples.first (std::min (length, samples.size()));
    windowLength = std::min (length, windowLength);
}

std::span<float> VariantBuffer::getSamples() const noexcept
{
    if (referencedBuffer == nullptr)
        return samples;

    // Clamped again on each call, as the target may have shrunk: a window of 4 from sample 4 shows
    // 2 samples once the target has 6, and none once it has 3.
    const auto whole = referencedBuffer->getSamples();
    const auto rest = whole.subspan (std::min (windowStart, whole.size()));
    return rest.first (std::min (windowLength, rest.size()));
}

VariantBuffer::Owner VariantBuffer::getOwner() const noexcept { return referencedBuffer != nullptr ? referencedBuffer->getOwner() : owner; }

float& VariantBuffer::checkedSample (int index, const char* complaint) const
{
    const auto all = getSamples();

    if (! juce::isPositiveAndBelow (index, (int) all.size()))
        throw toDebugString() + complaint + juce::String (index);

    return all[(size_t) index];
}

float& VariantBuffer::getSample (int index) { return checkedSample (index, " Error: Invalid sample index: "); }
juce::var VariantBuffer::getSampleAsVar (int index) const { return checkedSample (index, " Error: Invalid get sample index: "); }

void VariantBuffer::setSample (int index, float value)
{
    checkedSample (index, " Error: Invalid set sample index: ") = sanitizeFloatNumber (value);
}

void VariantBuffer::add (float value) noexcept
{
    juce::FloatVectorOperations::add (getSamples().data(), sanitizeFloatNumber (value), size());
}
void VariantBuffer::subtract (float value) noexcept { add (-value); }

void VariantBuffer::multiply (float gain) noexcept
{
    // A gain of zero also wipes out samples that are no number.
    if (sanitizeFloatNumber (gain) == 0.0f)
        fill (0.0f);
    else
        juce::FloatVectorOperations::multiply (getSamples().data(), gain, size());
}

void VariantBuffer::fill (float value) noexcept { std::fill_n (getSamples().data(), size(), sanitizeFloatNumber (value)); }

void VariantBuffer::add (const VariantBuffer& other)
{
    requireLength (other, size(), "second", size());
    combine (getSamples(), other.getSamples(), std::plus());
}

void VariantBuffer::subtract (const VariantBuffer& other)
{
    requireLength (other, size(), "second", size());
    combine (getSamples(), other.getSamples(), std::minus());
}

void VariantBuffer::multiply (const VariantBuffer& other)
{
    requireLength (other, size(), "second", other.size());
    combine (getSamples(), other.getSamples(), std::multiplies());
}

void VariantBuffer::copyFrom (const VariantBuffer& other)
{
    // Also keeps first() below within the other buffer's range.
    requireLength (other, size(), "second", size());
    copySanitised (getSamples(), other.getSamples().first ((size_t) size()));
}

void VariantBuffer::copyTo (VariantBuffer& other) const
{
    requireLength (other, size(), "destination", size());
    copySanitised (other.getSamples(), getSamples());
}
} // namespace vexa
