/*
 * Gives script buffers their methods. addMethods() registers one function for each row of
 * Methods::table; when called, it looks up the buffer in thisObject and runs the row's function,
 * or returns the row's fallback if there is no buffer. Offsets and counts are clamped to the
 * buffer, while missing or unusable arguments may throw a juce::String. The factory makes new
 * buffers with "create" and lends windows from its stack with "referTo", using the reference count
 * to tell which are free.
 */
#include "data/VariantBuffer.h"

#include "data/FloatText.h"
#include "dsp/analysis/PitchDetection.h"

#include <numeric>

namespace vexa
{
namespace
{
using Args = const juce::var::NativeFunctionArgs&;

constexpr auto textPrefix = "Buffer";
constexpr size_t maxDecodedSamples = 44100;

// The fallback is for a missing argument only. One that is passed but holds nothing converts to 0.
int intArgument (Args args, int index, int fallback) { return index < args.numArguments ? (int) args.arguments[index] : fallback; }

/** What an optional pair of offset and count selects. The count is settled first, and the offset gives way to it. */
std::span<float> selectRange (const VariantBuffer& buffer, Args args, int firstArgument = 0)
{
    // With 10 samples, offset 8 and count 5, the count stays 5 and the offset drops to 5. An
    // offset without a count therefore selects the whole buffer. referToData() does the reverse
    // and shortens the count.
    const auto count = juce::jlimit (0, buffer.size(), intArgument (args, firstArgument + 1, buffer.size()));
    const auto offset = juce::jlimit (0, buffer.size() - count, intArgument (args, firstArgument, 0));
    return buffer.getSamples().subspan ((size_t) offset, (size_t) count);
}

juce::Range<float> findExtremes (std::span<const float> samples)
{
    return juce::FloatVectorOperations::findMinAndMax (samples.data(), (int) samples.size());
}

/** The value furthest from zero, with its sign. */
float findPeak (std::span<const float> samples)
{
    // Extremes of -0.8 and 0.5 give -0.8. On a tie the upper one wins, so -0.5 and 0.5 give 0.5.
    const auto extremes = findExtremes (samples);
    return std::abs (extremes.getStart()) > std::abs (extremes.getEnd()) ? extremes.getStart() : extremes.getEnd();
}

double findRms (std::span<const float> samples)
{
    // The start value 0.0 makes the sum a double, which keeps small squares from being lost in
    // long buffers.
    const auto energy = std::accumulate (samples.begin(), samples.end(), 0.0, [] (double sum, double x) { return sum + x * x; });
    return samples.empty() ? 0.0 : std::sqrt (energy / (double) samples.size());
}

juce::var referTo (Args args)
{
    const auto* factory = dynamic_cast<VariantBuffer::Factory*> (args.thisObject.getObject());

    if (factory == nullptr)
        throw juce::String ("Factory Object is wrong");

    auto* target = args.numArguments > 0 ? VariantBuffer::fromVar (args.arguments[0]) : nullptr;

    if (target == nullptr)
        throw juce::String ("Referenced object is not a buffer");

    auto* window = factory->getFreeBuffer();

    if (window == nullptr)
        throw juce::String ("Buffer stack size reached!");

    // Nothing marks the window as taken until the returned value holds a reference. When the
    // script lets go of it, getFreeBuffer() can hand it out again.
    window->referToData (target, intArgument (args, 1, 0), intArgument (args, 2, -1));
    return window;
}
} // namespace

struct VariantBuffer::Methods
{
    static juce::var normalise (VariantBuffer& buffer, Args)
    {
        // Measured once, before the loop changes the samples. Silence is left alone, as it would
        // mean dividing by 0. Samples of 0.25 and -0.5 become 0.5 and -1.
        if (const auto magnitude = std::abs (findPeak (buffer.getSamples())); magnitude > 0.0f)
            for (auto& sample : buffer.getSamples())
                sample /= magnitude;

        return 0;
    }

    /** Each block's peak as two digits of base 84, written with the characters from '(' on, leaving out the backslash. */
    static juce::var toCharString (VariantBuffer& buffer, Args args)
    {
        constexpr auto base = 84.0f;
        // Digits from 52 on move up by one character, because '(' plus 52 is the backslash.
        const auto toCharacter = [] (float digit) { return (char) ('(' + (int) digit + ('(' + (int) digit >= '\\' ? 1 : 0)); };

        // Rounded down, so there can be more blocks than asked for: 11 samples in 4 blocks give a
        // block size of 2, hence 6 blocks, the last with one sample. The inner limit prevents a
        // division by 0.
        const auto blockSize = (size_t) std::max (1, buffer.size() / std::max (1, intArgument (args, 0, buffer.size())));
        const auto* limits = args.numArguments > 1 ? args.arguments[1].getArray() : nullptr;
        const auto low = limits != nullptr ? (float) (*limits)[0] : 0.0f, high = limits != nullptr ? (float) (*limits)[1] : 1.0f;

        std::string text;

        for (auto rest = buffer.getSamples(); ! rest.empty(); rest = rest.subspan (std::min (blockSize, rest.size())))
        {
            const auto position = (findPeak (rest.first (std::min (blockSize, rest.size()))) - low) / (high - low);
            // Anything not above 0 becomes 0, including the NaN that equal limits can produce.
            const auto level = position > 0.0f ? std::min (position, 1.0f) * base : 0.0f;
            // A position of 0.5 gives level 42 with no remainder, written "R(". A position of 1
            // gives level 84, written "}(".
            text += { toCharacter (level), toCharacter ((level - std::floor (level)) * base) };
        }

        return juce::String (text);
    }

    static juce::var detectPitch (VariantBuffer& buffer, Args args)
    {
        if (args.numArguments == 0)
            throw juce::String ("samplerate expected as first argument");

        // The sample rate comes first, so offset and count start at the second argument.
        const auto range = selectRange (buffer, args, 1);

        if (range.empty())
            return 0.0;

        auto* channel = range.data();
        return PitchDetection::detectPitch ({ &channel, 1, (int) range.size() }, 0, (int) range.size(), args.arguments[0]);
    }

    static juce::var indexOfPeak (VariantBuffer& buffer, Args args)
    {
        const auto range = selectRange (buffer, args);
        const auto peak = std::max_element (range.begin(), range.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        // Counts from the start of the buffer, not of the range: the third sample of a range at
        // offset 4 is index 6. Of equal peaks the first is found.
        return (int) (std::to_address (peak) - buffer.getSamples().data());
    }

    static juce::var toBase64 (VariantBuffer& buffer, Args) { return textPrefix + encodeFloats (buffer.getSamples()); }

    static juce::var fromBase64 (VariantBuffer& buffer, Args args)
    {
        if (args.numArguments == 0)
            throw juce::String ("expected string");

        const auto text = args.arguments[0].toString();
        // Text without the prefix that toBase64() writes is not decoded at all, and leaves the
        // buffer as it was.
        const auto values =
            text.startsWith (textPrefix) ? decodeFloats (text.fromFirstOccurrenceOf (textPrefix, false, false)) : std::nullopt;

        if (! values)
            return false;

        if (values->size() > maxDecodedSamples)
            throw juce::String ("Too big");

        // At equal length the values go into the present samples, so a window writes through to
        // its target. Any other length gives the buffer storage of its own and ends the window.
        if ((int) values->size() != buffer.size())
            buffer.allocate ((int) values->size());

        std::copy (values->begin(), values->end(), buffer.getSamples().begin());
        return true;
    }

    static juce::var getMagnitude (VariantBuffer& buffer, Args args) { return std::abs (findPeak (selectRange (buffer, args))); }
    static juce::var getRMSLevel (VariantBuffer& buffer, Args args) { return (float) findRms (selectRange (buffer, args)); }

    static juce::var trim (VariantBuffer& buffer, Args args)
    {
        // Trimming 3 and 2 from 10 samples copies samples 3 to 7. The start stops at the last
        // sample, but the end may then remove all that is left.
        const auto start = juce::jlimit (0, std::max (0, buffer.size() - 1), intArgument (args, 0, 0));
        const auto end = buffer.size() - juce::jlimit (0, buffer.size() - start, intArgument (args, 1, 0));
        return copyOf (buffer.getSamples().subspan ((size_t) start, (size_t) (end - start))).get();
    }

    static juce::var getPeakRange (VariantBuffer& buffer, Args args)
    {
        const auto extremes = findExtremes (selectRange (buffer, args));
        return juce::Array<juce::var> { extremes.getStart(), extremes.getEnd() };
    }

    static juce::var zero() { return 0; }
    static juce::var nothing() { return {}; }
    static juce::var zeroRange() { return juce::Array<juce::var> { 0, 0 }; }

    struct Row
    {
        const char* name;
        juce::var (*call) (VariantBuffer&, Args);
        // Gives the result for a call whose thisObject is no buffer.
        juce::var (*withoutBuffer)();
    };

    static constexpr Row table[] { { "normalise", normalise, zero },
                                   { "toCharString", toCharString, nothing },
                                   { "detectPitch", detectPitch, zero },
                                   { "indexOfPeak", indexOfPeak, zero },
                                   { "toBase64", toBase64, zero },
                                   { "fromBase64", fromBase64, zero },
                                   { "getMagnitude", getMagnitude, zero },
                                   { "getRMSLevel", getRMSLevel, zero },
                                   { "trim", trim, nothing },
                                   { "getPeakRange", getPeakRange, zeroRange } };
};

void VariantBuffer::addMethods()
{
    // The rows are static, so the functions may keep references to them.
    for (const auto& row : Methods::table)
        setMethod (row.name,
                   [&row] (Args args)
                   {
                       // Looked up on each call instead of captured, so the function holds no
                       // pointer to the object that stores it.
                       auto* buffer = fromVar (args.thisObject);
                       return buffer != nullptr ? row.call (*buffer, args) : row.withoutBuffer();
                   });
}

juce::String VariantBuffer::toDebugString() const
{
    auto text = "Buffer (size: " + juce::String (size()) + ")";

    if (size() > 0)
        text << ", Max: " << juce::String (std::abs (findPeak (getSamples())), 3) << ", RMS: " << juce::String (findRms (getSamples()), 3);

    return text;
}

VariantBuffer::Factory::Factory (int stackSize)
{
    for (int i = 0; i < stackSize; ++i)
        bufferStack.add (new VariantBuffer());

    // Any number of arguments other than one makes an empty buffer.
    setMethod ("create", [] (Args args) { return juce::var (new VariantBuffer (args.numArguments == 1 ? (int) args.arguments[0] : 0)); });
    setMethod ("referTo", referTo);
}

VariantBuffer* VariantBuffer::Factory::getFreeBuffer() const noexcept
{
    // A count of 1 is the stack's own reference.
    for (auto* buffer : bufferStack)
        if (buffer->getReferenceCount() == 1)
            return buffer;

    return nullptr;
}
} // namespace vexa
