#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

namespace vexa::script
{
/** Tells a var's type, and reads its number or its array, without a call.

    A var is a pointer to a table for its type, then the value itself. Asking a var anything is a call, and asking for its
    array a dynamic cast, which the interpreter would otherwise do for every variable that it reads. The tables are learnt
    from sample values, once, and only used if the samples read back as var's own calls read them: with a var laid out
    otherwise, isKnown() is false and every caller asks the var instead.
*/
class VarLayout
{
public:
    enum class Type : std::uint8_t
    {
        Void,
        Undefined,
        Int,
        Int64,
        Bool,
        Double,
        String,
        Array,
        Object,

        /** Methods and binary data. */
        Other
    };

    /** The one layout of this build. Any thread. */
    static const VarLayout& get() noexcept
    {
        static const VarLayout layout;
        return layout;
    }

    bool isKnown() const noexcept { return known; }

    /** Only where isKnown(). */
    Type typeOf (const juce::var& value) const noexcept
    {
        const auto* table = tableOf (value);

        // Numbers first: they are what scripts read most.
        if (table == tables[(int) Type::Double])
            return Type::Double;

        if (table == tables[(int) Type::Int64])
            return Type::Int64;

        if (table == tables[(int) Type::Int])
            return Type::Int;

        for (int i = 0; i < numTables; ++i)
            if (tables[i] == table)
                return (Type) i;

        return Type::Other;
    }

    /** Only where isKnown(). */
    bool isArray (const juce::var& value) const noexcept { return tableOf (value) == tables[(int) Type::Array]; }

    /** Only where isKnown(). Arrays, methods and binary data are no objects here, though var calls them so. */
    bool isObject (const juce::var& value) const noexcept { return tableOf (value) == tables[(int) Type::Object]; }

    /** Only where isKnown(). */
    bool holdsNumber (const juce::var& value) const noexcept
    {
        const auto* table = tableOf (value);
        return table == tables[(int) Type::Double] || table == tables[(int) Type::Int64] || table == tables[(int) Type::Int]
               || table == tables[(int) Type::Bool];
    }

    /** Makes a var that holds a number hold another, as its own assignment would: a number's var owns nothing.
        Only where holdsNumber (target). The type is Int, Int64 or Bool.
    */
    void writeInteger (juce::var& target, Type type, juce::int64 value) const noexcept
    {
        setTable (target, type);

        if (type == Type::Int64)
            write (target, value);
        else if (type == Type::Int)
            write (target, (int) value);
        else
            write (target, value != 0);
    }

    void writeDouble (juce::var& target, double value) const noexcept
    {
        setTable (target, Type::Double);
        write (target, value);
    }

    /** These are only for a var of that type. */
    double readDouble (const juce::var& value) const noexcept { return read<double> (value); }
    juce::int64 readInteger (const juce::var& value, Type type) const noexcept
    {
        return type == Type::Int64 ? read<juce::int64> (value) : type == Type::Int ? read<int> (value) : (juce::int64) read<bool> (value);
    }

    juce::ReferenceCountedObject* readObject (const juce::var& value) const noexcept { return read<juce::ReferenceCountedObject*> (value); }

    juce::Array<juce::var>* readArray (const juce::var& value) const noexcept
    {
        return reinterpret_cast<juce::Array<juce::var>*> (read<char*> (value) + arrayOffset);
    }

    /** The text that a var of that type keeps inside itself, which may be changed as any text may: where other texts share
        its characters, a change makes it a copy of its own.
    */
    juce::String& readString (juce::var& value) const noexcept
    {
        return *std::launder (reinterpret_cast<juce::String*> (reinterpret_cast<char*> (&value) + payloadOffset));
    }

private:
    VarLayout() noexcept;

    static const void* tableOf (const juce::var& value) noexcept
    {
        const void* table;
        std::memcpy (&table, &value, sizeof (table));
        return table;
    }

    void setTable (juce::var& target, Type type) const noexcept { std::memcpy (static_cast<void*> (&target), &tables[(int) type], sizeof (void*)); }

    template <typename Payload>
    static void write (juce::var& target, Payload payload) noexcept
    {
        std::memcpy (reinterpret_cast<char*> (&target) + payloadOffset, &payload, sizeof (payload));
    }

    template <typename Payload>
    static Payload read (const juce::var& value) noexcept
    {
        Payload payload;
        std::memcpy (&payload, reinterpret_cast<const char*> (&value) + payloadOffset, sizeof (payload));
        return payload;
    }

    static constexpr size_t payloadOffset = sizeof (juce::var) - sizeof (juce::int64);
    static constexpr int numTables = (int) Type::Other;

    const void* tables[numTables] {};
    std::ptrdiff_t arrayOffset = 0;
    bool known = false;
};
} // namespace vexa::script
