#include "scripting/language/values/ScriptValues.h"

#include "base/files/Decoding.h"
#include "data/VariantBuffer.h"

namespace vexa
{
namespace
{
void checkDepth (int depth)
{
    if (depth > maxNestingDepth)
        throw juce::String ("The value is nested too deeply");
}

bool equalAtDepth (const juce::var& a, const juce::var& b, int depth)
{
    if (! a.isArray())
        return a.equals (b);

    const auto *left = a.getArray(), *right = b.getArray();

    if (left == right || right == nullptr)
        return left == right;

    checkDepth (depth);
    return std::equal (left->begin(), left->end(), right->begin(), right->end(),
                       [depth] (const auto& x, const auto& y) { return equalAtDepth (x, y, depth + 1); });
}

juce::var cloneAtDepth (const juce::var& value, int depth, juce::int64& numCopied)
{
    checkDepth (depth);
    checkArraySize (++numCopied);

    if (const auto* elements = value.getArray())
    {
        juce::Array<juce::var> copy;

        for (const auto& element : *elements)
            copy.add (cloneAtDepth (element, depth + 1, numCopied));

        return copy;
    }

    auto* object = value.getDynamicObject();

    if (object == nullptr)
        return value;

    if (objectAs<VariantBuffer> (value) != nullptr || objectAs<ObjectWithOwnClone> (value) != nullptr)
        return object->clone().get();

    const juce::DynamicObject::Ptr copy = new PlainObject;

    for (const auto& property : object->getProperties())
        copy->setProperty (property.name, cloneAtDepth (property.value, depth + 1, numCopied));

    return copy.get();
}

struct ArrayPath
{
    bool contains (const juce::Array<juce::var>* other) const noexcept
    {
        return array == other || (outer != nullptr && outer->contains (other));
    }

    const juce::Array<juce::var>* array;
    const ArrayPath* outer;
};

void probeNesting (const ArrayPath& path, int depth, int& looksLeft)
{
    checkDepth (depth);

    for (auto* element = path.array->begin(); element != path.array->end() && --looksLeft > 0; ++element)
        if (element->isArray() && ! path.contains (element->getArray()))
            probeNesting ({ element->getArray(), &path }, depth + 1, looksLeft);
}
} // namespace

PlainObject::~PlainObject()
{
    constexpr auto maxDepth = 4;
    thread_local auto depth = 0;
    thread_local std::vector<juce::NamedValueSet>* postponed = nullptr;

    if (depth == maxDepth)
    {
        postponed->push_back (std::move (getProperties()));
        return;
    }

    std::vector<juce::NamedValueSet> remaining;
    const juce::ScopedValueSetter outermost (postponed, depth == 0 ? &remaining : postponed);
    const juce::ScopedValueSetter deeper (depth, depth + 1);
    clear();

    while (! remaining.empty())
    {
        const auto released = std::move (remaining.back());
        remaining.pop_back();
    }
}

const juce::var& getArgument (const juce::var::NativeFunctionArgs& args, int index) noexcept
{
    static const juce::var missing;
    return index < args.numArguments ? args.arguments[index] : missing;
}

void setScriptProperty (juce::DynamicObject& object, const juce::Identifier& name, const juce::var& value)
{
    const auto newValue = value;

    if (auto* old = object.getProperties().getVarPointer (name); old != nullptr && (old->isArray() || old->isDouble()))
        *old = juce::var();

    object.setProperty (name, newValue);
}

void setScriptProperty (juce::NamedValueSet& properties, const juce::Identifier& name, juce::var value)
{
    if (auto* slot = properties.getVarPointer (name))
        slot->swapWith (value);
    else
        properties.set (name, std::move (value));
}

bool valuesEqual (const juce::var& a, const juce::var& b) { return equalAtDepth (a, b, 0); }
bool strictEquals (const juce::var& a, const juce::var& b) { return a.hasSameTypeAs (b) && valuesEqual (a, b); }

int compareVars (const juce::var& a, const juce::var& b)
{
    if ((isNumber (a) || a.isUndefined()) && (isNumber (b) || b.isUndefined()))
    {
        const auto compare = [] (auto x, auto y) { return x == y ? 0 : x > y ? 1 : -1; };
        return a.isDouble() || b.isDouble() ? compare ((double) a, (double) b) : compare ((juce::int64) a, (juce::int64) b);
    }

    if (a.isObject())
        throw juce::String ("Can't compare arrays or objects");

    return 0;
}

juce::var cloneValue (const juce::var& value)
{
    juce::int64 numCopied = 0;
    return cloneAtDepth (value, 0, numCopied);
}

void checkArraySize (juce::int64 numElements)
{
    if (numElements > maxScriptArraySize)
        throw juce::String ("The array is too large");
}

void checkTextSize (size_t numBytes)
{
    if (numBytes > maxScriptTextBytes)
        throw juce::String ("The text is too long");
}

void checkArrayNesting (const juce::var& newElement)
{
    if (auto looksLeft = 4096; newElement.isArray())
        probeNesting ({ newElement.getArray(), nullptr }, 2, looksLeft);
}

juce::Identifier getTypeName (int typeCode)
{
    static constexpr std::pair<int, const char*> names[] { { 0, "" },
                                                           { 1, "int" },
                                                           { 2, "double" },
                                                           { 3, "number" },
                                                           { 4, "string" },
                                                           { 7, "Colour" },
                                                           { 8, "Array" },
                                                           { 9, "IndexOrArray" },
                                                           { 16, "Buffer" },
                                                           { 24, "AudioData" },
                                                           { 28, "ObjectWithLength" },
                                                           { 32, "JSON" },
                                                           { 64, "ScriptObject" },
                                                           { 96, "object" },
                                                           { 128, "Function" },
                                                           { 252, "ComplexType" } };

    for (const auto& [code, name] : names)
        if (code == typeCode)
            return toIdentifier (name);

    return "Unknown";
}

juce::String formatErrorWithLine (int line, const juce::String& message) { return "Line " + juce::String (line) + ": " + message; }
} // namespace vexa
