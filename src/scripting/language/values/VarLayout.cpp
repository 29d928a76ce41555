/*
 * Learns from nine sample vars how this build lays a var out, then checks that raw reads and
 * writes agree with var's own calls. It runs once, inside the initialisation of the static in
 * get(), so nothing here may call get() or build a Value from a var, which would enter that
 * initialisation again.
 */
#include "scripting/language/values/VarLayout.h"

namespace vexa::script
{
VarLayout::VarLayout() noexcept
{
    static_assert (sizeof (juce::var) == sizeof (void*) + sizeof (juce::int64) || sizeof (juce::var) == 2 * sizeof (juce::int64));

    // The order is that of Type: a sample's position becomes the index of its table, which
    // typeOf() casts back to a Type.
    const juce::var samples[numTables] { juce::var(),           juce::var::undefined(), juce::var (-123456789),
                                         juce::var ((juce::int64) -1 << 40), juce::var (true), juce::var (-1.25),
                                         juce::var ("text"),    juce::var (juce::Array<juce::var> { 1 }),
                                         juce::var (new juce::DynamicObject) };

    for (int i = 0; i < numTables; ++i)
        tables[i] = tableOf (samples[i]);

    const auto& array = samples[(int) Type::Array];
    // The distance from the pointer that the var stores to the array that getArray() gives.
    // readArray() adds it back.
    arrayOffset = reinterpret_cast<const char*> (array.getArray()) - read<char*> (array);

    const auto allDistinct = [this]
    {
        for (int i = 0; i < numTables; ++i)
            for (int j = i + 1; j < numTables; ++j)
                if (tables[i] == tables[j])
                    return false;

        return true;
    };

    const auto writesBack = [this]
    {
        // One var goes through the four number types in turn. 3 << 40 needs more than 32 bits, so
        // a write cut short would show.
        juce::var target (1);
        writeDouble (target, 0.75);
        const auto readsDouble = target.isDouble() && (double) target == 0.75;
        writeInteger (target, Type::Int64, (juce::int64) 3 << 40);
        const auto readsInt64 = target.isInt64() && (juce::int64) target == (juce::int64) 3 << 40;
        writeInteger (target, Type::Int, -7);
        const auto readsInt = target.isInt() && (int) target == -7;
        writeInteger (target, Type::Bool, 1);
        return readsDouble && readsInt64 && readsInt && target.isBool() && (bool) target;
    };

    // The text must be var's own: a copy of it shares its characters.
    const auto readsText = [this] (const juce::var& sample)
    {
        auto copy = sample;
        const auto& text = readString (copy);
        return sizeof (juce::String) <= sizeof (juce::int64) && text == "text" && text.toRawUTF8() == sample.toString().toRawUTF8();
    };

    // Distinct tables are tested first, since typeOf() would take one type for another if two
    // shared a table.
    known = allDistinct() && samples[0].isVoid() && samples[1].isUndefined() && readInteger (samples[2], Type::Int) == -123456789
            && readInteger (samples[3], Type::Int64) == (juce::int64) -1 << 40 && readInteger (samples[4], Type::Bool) == 1
            && readDouble (samples[5]) == -1.25 && samples[6].isString() && readArray (array) == array.getArray()
            && readsText (samples[(int) Type::String])
            && readObject (samples[(int) Type::Object]) == samples[(int) Type::Object].getObject()
            && typeOf (juce::var (juce::var::NativeFunction())) == Type::Other && typeOf (juce::var (2.5)) == Type::Double && writesBack();
}
} // namespace vexa::script
