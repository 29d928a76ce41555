/*
 * Turns a var into a Value and back, and does the work that the inline code leaves to a call.
 * Kinds up to Double live in the payload alone; later ones also keep a var in boxed, a union
 * member built and destroyed by hand. What joins the functions is one rule: boxed is alive exactly
 * while the kind is past Double. readVar() sets this up, assignBoxed() carries it across a change
 * of kind, and releaseBoxed() ends it.
 */
#include "scripting/language/values/Value.h"

#include "data/VariantBuffer.h"
#include "scripting/language/objects/ApiClass.h"
#include "scripting/language/values/Release.h"
#include "scripting/language/values/VarLayout.h"

#include <cstring>

namespace vexa::script
{
// Runs only from a constructor, while the kind is still Void and boxed is not yet built, which is
// why a void var needs no work here.
void Value::readVar (const juce::var& value)
{
    const auto become = [this] (Kind newKind, Payload newPayload)
    {
        kind = newKind;
        payload = newPayload;
    };

    if (const auto& layout = VarLayout::get(); layout.isKnown()) [[likely]]
    {
        using Type = VarLayout::Type;

        switch (const auto type = layout.typeOf (value))
        {
            case Type::Double: become (Kind::Double, { .number = layout.readDouble (value) }); return;
            case Type::Int: become (Kind::Int, { .integer = layout.readInteger (value, type) }); return;
            case Type::Int64: become (Kind::Int64, { .integer = layout.readInteger (value, type) }); return;
            case Type::Bool: become (Kind::Bool, { .integer = layout.readInteger (value, type) }); return;
            case Type::Void: return;
            case Type::Undefined: kind = Kind::Undefined; return;
            case Type::String: kind = Kind::String; break;
            case Type::Array: become (Kind::Array, { .array = layout.readArray (value) }); break;
            case Type::Object:
            case Type::Other: classifyObject (value); break;
        }

        // The payload's pointer owns nothing. This copy shares the array or object and so keeps it
        // alive for that pointer.
        std::construct_at (&boxed, value);
        return;
    }

    if (value.isDouble())
        become (Kind::Double, { .number = value });
    else if (value.isInt64())
        become (Kind::Int64, { .integer = value });
    else if (value.isInt())
        become (Kind::Int, { .integer = value });
    else if (value.isUndefined())
        kind = Kind::Undefined;
    else if (value.isBool())
        become (Kind::Bool, { .integer = value });
    else if (value.isString())
        kind = Kind::String;
    else if (value.isArray())
        become (Kind::Array, { .array = value.getArray() });
    else if (value.isVoid())
        kind = Kind::Void;
    else
        classifyObject (value);

    if (! isNumberLike())
        std::construct_at (&boxed, value);
}

void Value::classifyObject (const juce::var& value) noexcept
{
    // Both callers have dealt with arrays by now. A buffer must be looked for before settling on
    // DynamicObject, since it is one too.
    if (! value.isObject())
        kind = Kind::Other;
    else if (auto* plain = findDynamicObject (value); plain != nullptr && isPlainObject (*plain))
    {
        kind = Kind::DynamicObject;
        payload.dynamicObject = plain;
    }
    else if (auto* dynamicObject = value.getDynamicObject())
    {
        if (auto* buffer = dynamic_cast<VariantBuffer*> (dynamicObject))
        {
            kind = Kind::Buffer;
            payload.buffer = buffer;
        }
        else
        {
            kind = Kind::DynamicObject;
            payload.dynamicObject = dynamicObject;
        }
    }
    else if (auto* apiObject = objectAs<ApiClass> (value))
    {
        kind = Kind::ApiObject;
        payload.apiObject = apiObject;
    }
    else
        kind = Kind::OtherObject;
}

// Needed where at least one side keeps a var. With 5 assigned over an array, exchanged starts
// void, the swap moves the array into it, the kind becomes Int, the now void boxed is destroyed,
// and the array is released last.
void Value::assignBoxed (const Value& other)
{
    // The old value goes last: it may own the new one, or this very slot.
    const auto heldContainer = isArrayOrObject();
    auto exchanged = other.isNumberLike() ? juce::var() : other.boxed;

    // A number has no live var in its slot, so an empty one is built for the swap to work on.
    if (isNumberLike())
        std::construct_at (&boxed);

    boxed.swapWith (exchanged);
    kind = other.kind;
    payload = other.payload;

    if (isNumberLike())
        boxed.~var();

    if (heldContainer)
        releaseInLoop (exchanged);
}

bool Value::boxedToBool() const noexcept { return (bool) boxed; }
double Value::boxedToDouble() const noexcept { return (double) boxed; }
int Value::boxedToInt() const noexcept { return (int) boxed; }

void Value::releaseBoxed() noexcept
{
    if (isArrayOrObject())
        releaseInLoop (boxed);

    boxed.~var();
}

void Value::replaceWithVar (juce::var& variable) const { replaceValue (variable, toVar()); }

void Value::appendText (juce::var& text, const Value& other)
{
    // The other value may hold this very text, which a copy of it keeps as it was.
    const auto tail = other.toString();
    const auto& layout = VarLayout::get();

    // A text keeps its UTF-8 form, which strlen() measures many times faster than the text counts itself.
    static_assert (JUCE_STRING_UTF_TYPE == 8);

    if (! layout.isKnown()) [[unlikely]]
    {
        const auto head = text.toString();
        checkTextSize (std::strlen (head.toRawUTF8()) + std::strlen (tail.toRawUTF8()));
        text = head + tail;
        return;
    }

    // This is the var's own String and not a copy, so the growth below happens in place. A total
    // of 20 bytes asks for room for 32, and so does 31; at 32 the ending zero no longer fits, and
    // 64 are asked for.
    auto& head = layout.readString (text);
    const auto size = std::strlen (head.toRawUTF8()) + std::strlen (tail.toRawUTF8());
    checkTextSize (size);

    // The room is a power of two, so that asking for it again changes nothing until the text outgrows it.
    head.preallocateBytes (juce::nextPowerOfTwo ((int) size + 1));
    head += tail;
}

juce::var Value::toVar() const
{
    switch (kind)
    {
        case Kind::Void: return {};
        case Kind::Undefined: return juce::var::undefined();
        case Kind::Bool: return payload.integer != 0;
        case Kind::Int: return (int) payload.integer;
        case Kind::Int64: return payload.integer;
        case Kind::Double: return payload.number;
        default: return boxed;
    }
}

// A buffer is converted to its base class here because the header only declares VariantBuffer.
juce::DynamicObject* Value::getDynamicObject() const noexcept { return kind == Kind::DynamicObject ? payload.dynamicObject : getBuffer(); }
} // namespace vexa::script
