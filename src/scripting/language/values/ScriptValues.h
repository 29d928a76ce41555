#pragma once

#include <juce_core/juce_core.h>

// Operations on the values of scripts. Unlike var's own, they cope with values that contain themselves and with native objects.
// Those that can fail throw a String, which the interpreter turns into a script error.
namespace vexa
{
constexpr int maxScriptArraySize = 1 << 24;
constexpr size_t maxScriptTextBytes = 1 << 26;

/** The object that scripts make. A chain of these is released in a loop, however long it is. */
class PlainObject : public juce::DynamicObject
{
public:
    ~PlainObject() override;
};

/** Marks a DynamicObject that cloneValue() copies by its clone() and not property by property. */
struct ObjectWithOwnClone
{
    virtual ~ObjectWithOwnClone() = default;
};

/** The object that a value holds, if it is of that type. */
template <typename Type>
Type* objectAs (const juce::var& value) noexcept
{
    return dynamic_cast<Type*> (value.getObject());
}

inline bool isInteger (const juce::var& value) noexcept { return value.isInt64() || value.isInt(); }
inline bool isNumber (const juce::var& value) noexcept { return isInteger (value) || value.isDouble() || value.isBool(); }
inline bool isDefined (const juce::var& value) noexcept { return ! value.isVoid() && ! value.isUndefined(); }
inline bool isPrimitiveOrEmpty (const juce::var& value) noexcept { return isNumber (value) || ! isDefined (value); }

/** Void if there is no such argument. */
const juce::var& getArgument (const juce::var::NativeFunctionArgs&, int index) noexcept;

/** An empty text gives the null name. */
inline juce::Identifier toIdentifier (const juce::String& text) { return text.isEmpty() ? juce::Identifier() : juce::Identifier (text); }

/** The names that a script gives as one value or an array of values, each by its text, in order. An empty text is no name. */
juce::Array<juce::Identifier> toIdentifierList (const juce::var& oneOrMore);

/** Stores the value even where DynamicObject would keep an old one that merely compares equal. */
void setScriptProperty (juce::DynamicObject&, const juce::Identifier& name, const juce::var& value);
void setScriptProperty (juce::NamedValueSet&, const juce::Identifier& name, juce::var value);

/** var's equality, which the left value decides. */
bool valuesEqual (const juce::var&, const juce::var&);
bool strictEquals (const juce::var&, const juce::var&);

/** The order of Array.sort: numbers ascend, and whatever else there is counts as equal. An array or object on the left fails. */
int compareVars (const juce::var&, const juce::var&);

/** A deep copy of arrays, objects, buffers and functions. Native objects are shared. */
juce::var cloneValue (const juce::var&);

/** These three throw if a script asks for more than it can be given. */
void checkArraySize (juce::int64 numElements);
void checkTextSize (size_t numBytes);

/** For a value about to be put into an array: var releases nested arrays by recursion. */
void checkArrayNesting (const juce::var& newElement);

/** The name of a value-type tag, such as "int" for 1. */
juce::Identifier getTypeName (int typeCode);

juce::String formatErrorWithLine (int line, const juce::String& message);
} // namespace vexa
