/*
 * Checks the float buffer that scripts use, both through its native methods and through the calls
 * a script would make. The helpers wrap values in a script variable, reach the buffer inside it
 * and copy the samples out for comparison. The tests cover arithmetic, error texts, measurements
 * over ranges and the text form. They end with the factory, whose windows share the memory of
 * another buffer and come from a limited stack.
 */
#include "data/EventLog.h"
#include "data/VariantBuffer.h"

namespace vexa
{
namespace
{
using Values = std::vector<float>;

// The returned variable holds a counted reference, which keeps the buffer alive after the
// temporary pointer is gone.
juce::var bufferOf (const Values& values) { return VariantBuffer::copyOf (values).get(); }
// Does not check for null, so the value must hold a buffer. The reference is valid as long as
// something still holds that buffer.
VariantBuffer& native (const juce::var& value) { return *VariantBuffer::fromVar (value); }
Values valuesOf (const juce::var& value) { return { native (value).getSamples().begin(), native (value).getSamples().end() }; }

// Buffer errors are thrown as juce::String. Text comes back for such an error and an empty string
// if nothing was thrown; exceptions of other types pass through.
juce::String errorOf (const std::function<void()>& function)
{
    try
    {
        function();
    }
    catch (const juce::String& error)
    {
        return error;
    }

    return {};
}

TEST (VariantBuffer, DoesArithmeticWithSanitisedScalars)
{
    const auto value = bufferOf ({ 1, 2 }), longer = bufferOf ({ 2, 3, NAN });
    auto& buffer = native (value);

    // NaN counts as 0 here. The values then go from 1, 2 to 4, 5 and 3, 4 and 6, 8; multiplied by
    // 2, 3 they are 12, 24, and adding 2, 3 gives 14, 27.
    buffer.add (NAN);
    buffer.add (3.0f);
    buffer.subtract (1.0f);
    buffer.multiply (2.0f);
    buffer.multiply (native (longer));
    buffer.add (native (longer));
    EXPECT_EQ (valuesOf (value), (Values { 14, 27 }));

    buffer.subtract (native (longer));
    // The target may be longer. Its third sample is not written and shows the 0 that was stored
    // for NaN when the buffer was made.
    buffer.copyTo (native (longer));
    EXPECT_EQ (valuesOf (longer), (Values { 12, 24, 0 }));

    buffer.fill (INFINITY);
    EXPECT_EQ (valuesOf (value), (Values { 0, 0 }));
    buffer.copyFrom (native (longer));
    buffer.setSample (0, NAN);
    EXPECT_EQ (valuesOf (value), (Values { 0, 24 }));
}

TEST (VariantBuffer, SaysWhatIsWrong)
{
    const auto value = bufferOf ({ 1, 0, 0, 0 }), shorter = bufferOf ({ 1 });
    juce::var factory (new VariantBuffer::Factory());
    // One sample of 1 among four gives an RMS of sqrt (1 / 4) = 0.5.
    const juce::String description = "Buffer (size: 4), Max: 1.000, RMS: 0.500";
    auto &buffer = native (value), &other = native (shorter);

    // The texts are compared exactly, sizes included: for a second buffer that is too short,
    // multiply reports 1 where the other operations report 4. A text of 44101 samples is already
    // too big.
    const std::pair<std::function<void()>, juce::String> cases[] {
        { [&] { buffer.getSample (4); }, description + " Error: Invalid sample index: 4" },
        { [&] { buffer.getSampleAsVar (-1); }, description + " Error: Invalid get sample index: -1" },
        { [&] { VariantBuffer().setSample (0, 0.0f); }, "Buffer (size: 0) Error: Invalid set sample index: 0" },
        { [&] { buffer.add (other); }, "second buffer too small: 4" },
        { [&] { buffer.subtract (other); }, "second buffer too small: 4" },
        { [&] { buffer.multiply (other); }, "second buffer too small: 1" },
        { [&] { buffer.copyFrom (other); }, "second buffer too small: 4" },
        { [&] { buffer.copyTo (other); }, "destination buffer too small: 4" },
        { [&] { buffer.referToData (&buffer); }, "A buffer can't refer to itself" },
        { [&] { value.call ("detectPitch"); }, "samplerate expected as first argument" },
        { [&] { value.call ("fromBase64"); }, "expected string" },
        { [&] { value.call ("fromBase64", bufferOf (Values (44101)).call ("toBase64")); }, "Too big" },
        { [&] { factory.call ("referTo", 3); }, "Referenced object is not a buffer" },
        { [&] {
             // Calls the factory's function with a buffer as the object it belongs to, which a
             // normal call through the factory cannot do.
             factory["referTo"].getNativeFunction() ({ value, &value, 1 });
         },
          "Factory Object is wrong" }
    };

    for (const auto& [action, error] : cases)
        EXPECT_EQ (errorOf (action), error);

    // A failing call must give up before it writes anything.
    EXPECT_EQ (valuesOf (value), (Values { 1, 0, 0, 0 }));
}

TEST (VariantBuffer, MeasuresRanges)
{
    const auto buffer = bufferOf ({ 0.5f, -2, 2, 1 });

    // Arguments are a start and a length, clamped to the buffer: a start of 99 becomes 3 and reads
    // the 1, and a negative length gives an empty range. A lone 3 is not taken as a start, which
    // would give 1.0. Of the equal peaks -2 and 2 the first wins, and a peak's index counts from
    // the start of the buffer, not of the range.
    const std::array<const char*, 3> cases[] { { "getMagnitude", "[]", "2.0" },
                                               { "getMagnitude", "[99, 1]", "1.0" },
                                               { "getMagnitude", "[3]", "2.0" },
                                               { "getMagnitude", "[0, -4]", "0.0" },
                                               { "getRMSLevel", "[1, 2]", "2.0" },
                                               { "getRMSLevel", "[0, 0]", "0.0" },
                                               { "indexOfPeak", "[]", "1" },
                                               { "indexOfPeak", "[2, 2]", "2" },
                                               { "getPeakRange", "[-5, 2]", "[-2.0, 0.5]" },
                                               { "toCharString", "[]", R"("R(((}(}(")" },
                                               { "toCharString", "[2, [-4, 12]]", R"("2RGR")" },
                                               { "toCharString", "[9, [1, 1]]", R"("((((}(((")" } };

    for (const auto& [method, arguments, result] : cases)
    {
        // Needs a name, because the argument pointer passed to invoke points into this array.
        const auto list = juce::JSON::parse (arguments);
        // Comparing JSON text also checks the type: an index prints as 1, a level as 1.0.
        EXPECT_EQ (juce::JSON::toString (buffer.invoke (method, list.getArray()->begin(), list.size()), true), result)
            << method << arguments;
    }

    // Called on the number 5 instead of a buffer, the function answers with an empty range and
    // does not throw.
    EXPECT_EQ (buffer["getPeakRange"].getNativeFunction() ({ 5, nullptr, 0 }), juce::JSON::parse ("[0, 0]"));
}

TEST (VariantBuffer, NormalisesTrimsAndDetectsPitch)
{
    const auto buffer = bufferOf ({ 1, -4, 2 }), silent = bufferOf ({ 0 });
    buffer.call ("normalise");
    // A silent buffer has a peak of 0, and dividing by it would fill the buffer with NaN.
    silent.call ("normalise");
    EXPECT_EQ (valuesOf (buffer), (Values { 0.25f, -1, 0.5f }));
    EXPECT_EQ (valuesOf (silent), Values { 0 });

    EXPECT_EQ (valuesOf (buffer.call ("trim", 1, 1)), Values { -1 });
    // Trimming returns a new buffer, so this starts from three samples again. The start is clamped
    // to the last index, 2, and the negative end count to 0, which leaves one sample. Too large an
    // end count leaves none.
    EXPECT_EQ (valuesOf (buffer.call ("trim", 99, -1)), Values { 0.5f });
    EXPECT_EQ (valuesOf (buffer.call ("trim", 0, 99)), Values());
    EXPECT_EQ (valuesOf (bufferOf ({}).call ("trim", 1)), Values());

    Values tone (8192);

    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::sin ((float) i * juce::MathConstants<float>::twoPi / 100.0f);

    // One period takes 100 samples, and 48000 / 100 = 480 Hz. The tolerance is one percent.
    EXPECT_NEAR (bufferOf (tone).call ("detectPitch", 48000), 480.0, 4.8);
}

TEST (VariantBuffer, SurvivesItsTextFormAndIgnoresGarbage)
{
    const auto text = bufferOf ({ 1, -2, 3 }).call ("toBase64").toString();
    const auto buffer = bufferOf ({ 9 });

    EXPECT_TRUE (text.startsWith ("Buffer12."));
    // Without its leading word the text is refused, as is one that announces far more bytes than
    // it carries. Both return false and leave the 9 in place.
    EXPECT_FALSE (buffer.call ("fromBase64", text.substring (6)));
    EXPECT_FALSE (buffer.call ("fromBase64", "Buffer2000000000.AAAA"));
    EXPECT_EQ (valuesOf (buffer), Values { 9 });

    EXPECT_TRUE (buffer.call ("fromBase64", text));
    EXPECT_EQ (valuesOf (buffer), (Values { 1, -2, 3 }));
    EXPECT_EQ (valuesOf (buffer.clone()), valuesOf (buffer));
}

TEST (VariantBufferFactory, CreatesBuffersAndLendsWindowsFromAStack)
{
    juce::var factory (new VariantBuffer::Factory());
    EXPECT_EQ (valuesOf (factory.call ("create", 2)), Values (2));
    EXPECT_EQ (valuesOf (factory.call ("create", 2, 2)), Values());

    const auto target = bufferOf ({ 1, 2, 3 });
    EXPECT_EQ (valuesOf (factory.call ("referTo", target, 1)), (Values { 2, 3 }));
    EXPECT_EQ (valuesOf (factory.call ("referTo", target, -4, 99)), (Values { 1, 2, 3 }));
    EXPECT_EQ (valuesOf (factory.call ("referTo", target, 99)), Values());
    // The window has no samples of its own, so filling it writes to the target.
    native (factory.call ("referTo", target, 1, 1)).fill (7.0f);
    EXPECT_EQ (valuesOf (target), (Values { 1, 7, 3 }));

    juce::Array<juce::var> held;
    const auto takeOne = [&] { held.add (factory.call ("referTo", target)); };

    // The windows made above were temporaries and have gone back to the stack; otherwise 64 could
    // not be held here.
    while (held.size() < 64)
        takeOne();

    EXPECT_EQ (errorOf (takeOne), "Buffer stack size reached!");
    // Dropping the reference frees the slot, even one in the middle of the stack.
    held.remove (10);
    EXPECT_EQ (errorOf (takeOne), "");
}

TEST (VariantBufferFactory, AWindowFollowsItsTargetsStorage)
{
    juce::var factory (new VariantBuffer::Factory());
    const auto target = bufferOf ({ 1, 2, 3, 4 });
    const auto window = factory.call ("referTo", target, 1, 3), inner = factory.call ("referTo", window, 1);

    target.call ("fromBase64", bufferOf ({ 7, 8, 9 }).call ("toBase64"));
    // The window starts at 1 and asks for 3 samples, but the new content has just 3 in total, so
    // it is cut to 2. The inner window starts one further on and keeps the 9.
    EXPECT_EQ (valuesOf (window), (Values { 8, 9 }));
    EXPECT_EQ (valuesOf (inner), Values { 9 });

    Values audioBlock { 4, 5, 6 };
    // The target now refers to the block without copying it, so the block must live until detach
    // is called.
    native (target).setExternalData (audioBlock.data(), 3);
    EXPECT_EQ (valuesOf (inner), Values { 6 });

    native (target).detach();
    EXPECT_EQ (valuesOf (inner), Values());
}
} // namespace
} // namespace vexa
