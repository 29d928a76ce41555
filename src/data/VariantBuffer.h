#pragma once

#include "base/values/Json.h"

#include <juce_core/juce_core.h>

#include <span>

namespace vexa
{
/** One channel of samples as a script value. For one thread at a time; a failure is thrown as a juce::String.

    It owns its samples, shares someone else's, or is a window on another buffer. A window follows that buffer when it gets
    new storage or is detached, so none is ever left pointing at samples that are gone.
*/
class VariantBuffer final : public juce::DynamicObject, public ObjectWithJSONConverter
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<VariantBuffer>;

    /** Whatever keeps some samples alive. */
    using Owner = std::shared_ptr<const void>;

    class Factory;

    /** Silent. */
    explicit VariantBuffer (int numSamples = 0);

    /** See setExternalData(). */
    VariantBuffer (float* data, int numSamples, Owner = {});

    static Ptr copyOf (std::span<const float>);

    /** Null if the value is no buffer. */
    static VariantBuffer* fromVar (const juce::var&) noexcept;

    /** Points at these samples without copying or allocating. Without an owner, call detach() before they go. */
    void setExternalData (float* data, int numSamples, Owner = {}) noexcept;

    /** Leaves this buffer, and every window on it, empty. */
    void detach() noexcept { setExternalData (nullptr, 0); }

    /** Becomes a window on another buffer. A count of -1, or one that does not fit, reaches to its end. */
    void referToData (VariantBuffer* other, int offset = 0, int numSamples = -1);

    /** Shortens the buffer in place. */
    void truncate (int numSamples) noexcept;

    int size() const noexcept { return (int) getSamples().size(); }

    /** Good until the buffer is pointed elsewhere, or for as long as getOwner() is held. */
    std::span<float> getSamples() const noexcept;

    /** Null for samples that were only lent. */
    Owner getOwner() const noexcept;

    float& getSample (int index);
    juce::var getSampleAsVar (int index) const;

    /** Here and in the arithmetic, a scalar that is denormal, infinite or no number counts as 0. */
    void setSample (int index, float value);

    void add (float value) noexcept;
    void subtract (float value) noexcept;
    void multiply (float gain) noexcept;
    void fill (float value) noexcept;

    /** The other buffer must be at least as long as this one. */
    void add (const VariantBuffer& other);
    void subtract (const VariantBuffer& other);
    void multiply (const VariantBuffer& other);
    void copyFrom (const VariantBuffer& other);
    void copyTo (VariantBuffer& other) const;

    /** As in "Buffer (size: 4), Max: 1.000, RMS: 0.500". */
    juce::String toDebugString() const;

    /** Writes toDebugString() as a JSON text. */
    void writeAsJSON (juce::OutputStream&, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces) override;

    /** A buffer of its own with the same samples. */
    juce::DynamicObject::Ptr clone() override;

private:
    struct Methods;

    void addMethods();
    void allocate (int numSamples);
    float& checkedSample (int index, const char* complaint) const;

    std::span<float> samples;
    Owner owner;

    Ptr referencedBuffer;
    size_t windowStart = 0, windowLength = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VariantBuffer)
    JUCE_DECLARE_NON_COPYABLE (VariantBuffer)
};

/** The script object "Buffer". Its "referTo" hands out windows from a fixed stack, so that it needn't allocate. */
class VariantBuffer::Factory final : public juce::DynamicObject
{
public:
    explicit Factory (int stackSize = 64);

    /** The first buffer of the stack that nobody else holds, or null. */
    VariantBuffer* getFreeBuffer() const noexcept;

private:
    juce::ReferenceCountedArray<VariantBuffer> bufferStack;
};
} // namespace vexa
