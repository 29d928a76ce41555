#pragma once

#include "scripting/language/values/ScriptValues.h"
#include "scripting/language/values/VarLayout.h"

namespace vexa
{
class ApiClass;
class VariantBuffer;
} // namespace vexa

namespace vexa::script
{
/** Whether the object is exactly one of the two kinds that scripts make, whose properties are all that they are: neither
    reads nor writes a property by code of its own. False for any other kind, which includes the kinds derived from them.
*/
forcedinline bool isPlainObject (const juce::ReferenceCountedObject& object) noexcept
{
    // The type's own record is compared by address, which is one load. Should a build hold two records of one type, an
    // object of it merely takes the longer way.
    const auto* type = &typeid (object);
    return type == &typeid (PlainObject) || type == &typeid (juce::DynamicObject);
}

/** As var's getDynamicObject(), without its dynamic cast for the plain objects that scripts make. */
forcedinline juce::DynamicObject* findDynamicObject (const juce::var& value) noexcept
{
    if (const auto& layout = VarLayout::get(); layout.isKnown()) [[likely]]
    {
        if (! layout.isObject (value))
            return nullptr;

        if (auto* object = layout.readObject (value); object == nullptr || isPlainObject (*object))
            return static_cast<juce::DynamicObject*> (object);
    }

    return value.getDynamicObject();
}

/** A script value inside the interpreter.

    It holds what a var holds. But every operation on a var is a call, and asking for its array or object is a dynamic cast,
    so here numbers are handled inline and anything else is classified once, when it comes in.
*/
class Value
{
public:
    /** The order matters: the kinds up to Int64 count as integers, and those after Double keep a var. */
    enum class Kind : std::uint8_t
    {
        Void,
        Undefined,
        Bool,
        Int,
        Int64,
        Double,
        String,
        Array,
        Buffer,
        DynamicObject,
        ApiObject,
        OtherObject,
        Other
    };

    union Payload
    {
        juce::int64 integer;
        double number;
        juce::Array<juce::var>* array;
        VariantBuffer* buffer;
        juce::DynamicObject* dynamicObject;
        ApiClass* apiObject;
    };

    /** The kind and payload of a value without the var that other kinds keep: trivially copied, so a function returns it in
        registers. Only a number-like kind means what it says.
    */
    struct Number
    {
        Kind kind;
        Payload payload;

        forcedinline bool isIntegerLike() const noexcept { return kind <= Kind::Int64; }
        forcedinline bool isNumberLike() const noexcept { return kind <= Kind::Double; }
        forcedinline juce::int64 getInteger() const noexcept { return payload.integer; }
        forcedinline double toDouble() const noexcept { return kind == Kind::Double ? payload.number : (double) payload.integer; }
        forcedinline bool toBool() const noexcept { return kind == Kind::Double ? payload.number != 0.0 : payload.integer != 0; }
    };

    Value() noexcept {}
    /** Only for a number-like kind. */
    forcedinline explicit Value (Number number) noexcept : kind (number.kind), payload (number.payload) {}
    explicit Value (bool value) noexcept : kind (Kind::Bool), payload { .integer = value } {}
    explicit Value (int value) noexcept : kind (Kind::Int), payload { .integer = value } {}
    explicit Value (juce::int64 value) noexcept : kind (Kind::Int64), payload { .integer = value } {}
    explicit Value (double value) noexcept : kind (Kind::Double), payload { .number = value } {}
    /** Numbers are read inline. */
    forcedinline explicit Value (const juce::var& value)
    {
        if (const auto& layout = VarLayout::get(); layout.isKnown()) [[likely]]
        {
            if (const auto type = layout.typeOf (value); type == VarLayout::Type::Double)
            {
                kind = Kind::Double;
                payload.number = layout.readDouble (value);
                return;
            }
            else if (type == VarLayout::Type::Int64 || type == VarLayout::Type::Int)
            {
                kind = type == VarLayout::Type::Int ? Kind::Int : Kind::Int64;
                payload.integer = layout.readInteger (value, type);
                return;
            }
        }

        readVar (value);
    }

    explicit Value (const juce::String& text) : Value (juce::var (text)) {}
    explicit Value (const void*) = delete;

    static Value undefined() noexcept
    {
        Value value;
        value.kind = Kind::Undefined;
        return value;
    }

    forcedinline Value (const Value& other) : kind (other.kind), payload (other.payload)
    {
        if (! isNumberLike()) [[unlikely]]
            std::construct_at (&boxed, other.boxed);
    }

    Value& operator= (const Value& other)
    {
        if (isNumberLike() && other.isNumberLike()) [[likely]]
        {
            kind = other.kind;
            payload = other.payload;
        }
        else
            assignBoxed (other);

        return *this;
    }

    forcedinline ~Value()
    {
        if (! isNumberLike()) [[unlikely]]
            releaseBoxed();
    }

    Kind getKind() const noexcept { return kind; }
    forcedinline bool isIntegerLike() const noexcept { return kind <= Kind::Int64; }
    forcedinline bool isNumberLike() const noexcept { return kind <= Kind::Double; }
    bool isDefined() const noexcept { return kind > Kind::Undefined; }
    bool isString() const noexcept { return kind == Kind::String; }
    bool isArrayOrObject() const noexcept { return kind >= Kind::Array && kind <= Kind::OtherObject; }

    /** Its kind and payload, which stand for the value only where it isNumberLike(). */
    forcedinline Number asNumber() const noexcept { return { kind, payload }; }

    /** Only for a value that isIntegerLike(). */
    forcedinline juce::int64 getInteger() const noexcept { return payload.integer; }

    forcedinline bool toBool() const noexcept
    {
        return isIntegerLike() ? payload.integer != 0 : kind == Kind::Double ? payload.number != 0.0 : boxedToBool();
    }
    forcedinline double toDouble() const noexcept
    {
        return kind == Kind::Double ? payload.number : isIntegerLike() ? (double) payload.integer : boxedToDouble();
    }

    /** A double that no int can hold gives the lowest int, which is no valid index. */
    forcedinline int toInt() const noexcept
    {
        if (kind == Kind::Double)
            return std::abs (payload.number) < 2147483648.0 ? (int) payload.number : std::numeric_limits<int>::min();

        return isIntegerLike() ? (int) payload.integer : boxedToInt();
    }

    juce::var toVar() const;

    /** As replacing the variable with toVar(), without a call where both are numbers. */
    forcedinline void storeInto (juce::var& variable) const
    {
        if (const auto& layout = VarLayout::get(); kind >= Kind::Bool && kind <= Kind::Double && layout.isKnown() && layout.holdsNumber (variable))
        {
            if (kind == Kind::Double)
                layout.writeDouble (variable, payload.number);
            else
                layout.writeInteger (variable, kind == Kind::Int64 ? VarLayout::Type::Int64 : kind == Kind::Int ? VarLayout::Type::Int : VarLayout::Type::Bool,
                                     payload.integer);
        }
        else
            replaceWithVar (variable);
    }
    juce::String toString() const { return kind == Kind::String ? boxed.toString() : toVar().toString(); }

    /** As replacing a text with itself followed by the text of the other value, as "+" joins them, but in place where the
        text is the only holder of its characters, and with room to grow, so that a text built up piece by piece is not
        copied whole for every piece. Only for a value that isString().
    */
    void appendText (const Value& other) { appendText (boxed, other); }

    /** The same for a var that holds a text. */
    static void appendText (juce::var& text, const Value& other);

    /** Each is null for a value of another kind. A buffer is a dynamic object too. */
    juce::Array<juce::var>* getArray() const noexcept { return kind == Kind::Array ? payload.array : nullptr; }
    VariantBuffer* getBuffer() const noexcept { return kind == Kind::Buffer ? payload.buffer : nullptr; }
    ApiClass* getApiObject() const noexcept { return kind == Kind::ApiObject ? payload.apiObject : nullptr; }
    juce::DynamicObject* getDynamicObject() const noexcept;

    template <typename Type>
    Type* getObjectAs() const noexcept
    {
        return isArrayOrObject() ? dynamic_cast<Type*> (boxed.getObject()) : nullptr;
    }

private:
    void readVar (const juce::var&);
    void replaceWithVar (juce::var&) const;

    /** Sets the kind and payload of anything that is not a number, a text or an array. */
    void classifyObject (const juce::var&) noexcept;

    void assignBoxed (const Value&);
    void releaseBoxed() noexcept;

    // What the var gives, for the kinds that keep one. Out of line, so that the numeric paths stay short.
    bool boxedToBool() const noexcept;
    double boxedToDouble() const noexcept;
    int boxedToInt() const noexcept;

    Kind kind = Kind::Void;
    Payload payload { .integer = 0 };

    union
    {
        juce::var boxed;
    };
};
} // namespace vexa::script
