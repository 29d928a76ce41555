/*
 * Compares, copies, checks and releases script values, which are trees of juce::var whose arrays
 * may be shared or contain themselves. Comparing, cloning and probing recurse with a depth, and
 * throw a juce::String once it passes the limit, before the stack runs out. Releasing works in a
 * loop instead: containers without another holder are moved to a list and emptied one at a time.
 * For arrays this needs a reference count that juce::var does not show, so it is read through an
 * assumed layout, which is tested once and not relied on if the test fails.
 */
#include "scripting/language/values/ScriptValues.h"
#include "scripting/language/values/Release.h"
#include "scripting/language/values/VarLayout.h"

#include "base/files/Decoding.h"
#include "data/VariantBuffer.h"

#include <set>

namespace vexa
{
namespace
{
void checkDepth (int depth)
{
    if (depth > maxNestingDepth)
        throw juce::String ("The value is nested too deeply");
}

/** Compares arrays element by element. Arrays may share their elements, so that a tree of a few hundred arrays can have more
    paths than could ever be walked: past a few comparisons, each pair of arrays found equal is kept and not compared again.
    A small comparison allocates nothing.
*/
class ArrayComparison
{
public:
    bool equal (const juce::var& a, const juce::var& b, int depth)
    {
        if (! a.isArray())
            return a.equals (b);

        const auto *left = a.getArray(), *right = b.getArray();

        // The same elements are equal without a walk, which also ends the comparison of an array
        // that contains itself with itself. If b is no array, right is null and the result is
        // false.
        if (left == right || right == nullptr)
            return left == right;

        checkDepth (depth);

        // The outermost pair is not counted. The first 256 nested pairs are just compared, and the
        // set is used from the 257th on.
        const auto remembers = depth > 0 && ++numNestedComparisons > numComparisonsBeforeRemembering;

        if (remembers && equalPairs.contains ({ left, right }))
            return true;

        const auto result = std::equal (left->begin(), left->end(), right->begin(), right->end(),
                                        [this, depth] (const auto& x, const auto& y) { return equal (x, y, depth + 1); });

        // Only equal pairs are worth keeping, since the first unequal one ends the whole
        // comparison.
        if (result && remembers)
            equalPairs.insert ({ left, right });

        return result;
    }

private:
    static constexpr int numComparisonsBeforeRemembering = 256;

    int numNestedComparisons = 0;
    std::set<std::pair<const void*, const void*>> equalPairs;
};

// numCopied runs on through the whole tree and counts containers as well as their members: an
// array of two arrays with three numbers each counts 1 + 2 + 6 = 9. A shared array is copied once
// for each path to it, so this count, and not the depth, is what bounds a small tree with very
// many paths.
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

    // Numbers, texts and native objects that are no DynamicObject are not taken apart; the copy
    // gets the same value.
    if (object == nullptr)
        return value;

    // Must come before the copy by properties, which would turn these into a PlainObject.
    if (objectAs<VariantBuffer> (value) != nullptr || objectAs<ObjectWithOwnClone> (value) != nullptr)
        return object->clone().get();

    const juce::DynamicObject::Ptr copy = new PlainObject;

    for (const auto& property : object->getProperties())
        copy->setProperty (property.name, cloneAtDepth (property.value, depth + 1, numCopied));

    return copy.get();
}

// The arrays from the current one out to the outermost. The links lie in the stack frames of
// probeNesting(), so keeping track of them allocates nothing.
struct ArrayPath
{
    bool contains (const juce::Array<juce::var>* other) const noexcept
    {
        return array == other || (outer != nullptr && outer->contains (other));
    }

    const juce::Array<juce::var>* array;
    const ArrayPath* outer;
};

// looksLeft is one budget for the whole probe, not for each array, and using it up ends the probe
// without an error. An array that is already on the path is not entered again, so a cycle does not
// count as endless nesting.
void probeNesting (const ArrayPath& path, int depth, int& looksLeft)
{
    checkDepth (depth);

    for (auto* element = path.array->begin(); element != path.array->end() && --looksLeft > 0; ++element)
        if (element->isArray() && ! path.contains (element->getArray()))
            probeNesting ({ element->getArray(), &path }, depth + 1, looksLeft);
}

/** var keeps the elements of an array in a counted object that it does not show, laid out as this one. */
struct ArrayHolderLayout final : juce::ReferenceCountedObject
{
    juce::Array<juce::var> array;
};

// Steps back from the elements to the start of the object around them, by the distance measured on
// a sample. The result means something only for an array that a var owns, and may be relied on
// only if canCountArrayHolders() is true.
const juce::ReferenceCountedObject* findArrayHolder (const juce::Array<juce::var>& elements) noexcept
{
    static const auto offset = []
    {
        const ArrayHolderLayout sample;
        return reinterpret_cast<const char*> (&sample.array) - reinterpret_cast<const char*> (static_cast<const juce::ReferenceCountedObject*> (&sample));
    }();

    return reinterpret_cast<const juce::ReferenceCountedObject*> (reinterpret_cast<const char*> (&elements) - offset);
}

/** Whether that layout holds, which is checked once: a copy of an array must raise the count. */
bool canCountArrayHolders() noexcept
{
    static const bool holds = []
    {
        const juce::var array (juce::Array<juce::var> {});
        const auto& holder = *findArrayHolder (*array.getArray());

        if (holder.getReferenceCount() != 1)
            return false;

        // A second var that shares the elements must turn the 1 into a 2. A 1 that merely happened
        // to be in that place would not change.
        const auto copy = array;
        return holder.getReferenceCount() == 2;
    }();

    return holds;
}

/** Whether dropping the value would free an array or a plain object whose members can be taken out first. */
bool isLastHolderOfContainer (const juce::var& value) noexcept
{
    if (const auto& layout = script::VarLayout::get(); layout.isKnown())
    {
        using Type = script::VarLayout::Type;

        if (const auto type = layout.typeOf (value); type == Type::Array)
            return canCountArrayHolders() && findArrayHolder (*layout.readArray (value))->getReferenceCount() == 1;
        else if (type != Type::Object)
            return false;
    }
    else if (const auto* elements = value.getArray())
        return canCountArrayHolders() && findArrayHolder (*elements)->getReferenceCount() == 1;

    const auto* object = value.getObject();

    // The type must match exactly, since a derived class may need its members when it is
    // destroyed. With a second holder, the members must stay because that holder still sees them.
    return object != nullptr && object->getReferenceCount() == 1
           && (typeid (*object) == typeid (PlainObject) || typeid (*object) == typeid (juce::DynamicObject));
}

// Members that have another holder, or are no containers, stay where they are: dropping them with
// the container starts no long recursion.
void moveOutContainers (const juce::var& container, std::vector<juce::var>& pending)
{
    const auto moveOut = [&pending] (juce::var& member)
    {
        if (isLastHolderOfContainer (member))
            pending.push_back (std::move (member));
    };

    if (auto* elements = container.getArray())
        std::for_each (elements->begin(), elements->end(), moveOut);
    else if (auto* object = container.getDynamicObject())
        for (int i = 0; i < object->getProperties().size(); ++i)
            moveOut (*object->getProperties().getVarPointerAt (i));
}
} // namespace

void releaseInLoop (juce::var& slot)
{
    if (! isLastHolderOfContainer (slot))
    {
        slot = juce::var();
        return;
    }

    std::vector<juce::var> pending;
    pending.push_back (std::move (slot));

    while (! pending.empty())
    {
        // The container dies at the end of each pass, after its nested containers have moved to
        // the list. For [[[]]] the outer array goes first, then the middle one, then the inner
        // one, all at the same stack depth.
        const auto container = std::move (pending.back());
        pending.pop_back();
        moveOutContainers (container, pending);
    }
}

void releaseInLoop (juce::NamedValueSet& values)
{
    for (int i = 0; i < values.size(); ++i)
        releaseInLoop (*values.getVarPointerAt (i));
}

void replaceValue (juce::var& slot, juce::var newValue)
{
    const auto& layout = script::VarLayout::get();
    using Type = script::VarLayout::Type;

    // A slot that holds no array or object has nothing to take apart, so plain assignment will do.
    if (layout.isKnown() ? layout.typeOf (slot) != Type::Array && layout.typeOf (slot) != Type::Object : ! slot.isObject())
    {
        slot = std::move (newValue);
        return;
    }

    // The slot has its new value before anything is destroyed, so code that runs during the
    // release finds it complete. As newValue is the function's own, it may come from inside the
    // old value, as in a = a[0].
    slot.swapWith (newValue);
    releaseInLoop (newValue);
}

int countArrayHolders (const juce::Array<juce::var>& elements) noexcept
{
    return canCountArrayHolders() ? findArrayHolder (elements)->getReferenceCount() : 0;
}

// Empties the properties before the base class destroys them, which would recurse through a long
// chain.
PlainObject::~PlainObject() { releaseInLoop (getProperties()); }

const juce::var& getArgument (const juce::var::NativeFunctionArgs& args, int index) noexcept
{
    // Static, so that the reference returned for a missing argument stays valid. The index must
    // not be negative.
    static const juce::var missing;
    return index < args.numArguments ? args.arguments[index] : missing;
}

juce::Array<juce::Identifier> toIdentifierList (const juce::var& oneOrMore)
{
    juce::Array<juce::Identifier> names;

    const auto add = [&names] (const juce::var& value)
    {
        // Empty texts are left out, so ["a", "", "b"] gives two names. Order and duplicates are
        // kept.
        if (const auto text = value.toString(); text.isNotEmpty())
            names.add (text);
    };

    if (const auto* values = oneOrMore.getArray())
        std::for_each (values->begin(), values->end(), add);
    else
        add (oneOrMore);

    return names;
}

void setScriptProperty (juce::DynamicObject& object, const juce::Identifier& name, const juce::var& value)
{
    // The copy is needed because value may refer to the very slot that is emptied below.
    const auto newValue = value;

    // NamedValueSet::set() leaves a slot alone if the new value has the same type and compares
    // equal. That would keep the old array where another with equal elements is assigned, or 0.0
    // where -0.0 is. An emptied slot is of another type, so the new value is stored.
    if (auto* old = object.getProperties().getVarPointer (name); old != nullptr && (old->isObject() || old->isDouble()))
        releaseInLoop (*old);

    object.setProperty (name, newValue);
}

void setScriptProperty (juce::NamedValueSet& properties, const juce::Identifier& name, juce::var value)
{
    if (auto* slot = properties.getVarPointer (name))
        replaceValue (*slot, std::move (value));
    else
        properties.set (name, std::move (value));
}

bool valuesEqual (const juce::var& a, const juce::var& b) { return ArrayComparison().equal (a, b, 0); }
// The type is compared for the outermost values only: 1 and 1.0 differ here, but [1] and [1.0] do
// not.
bool strictEquals (const juce::var& a, const juce::var& b) { return a.hasSameTypeAs (b) && valuesEqual (a, b); }

int compareVars (const juce::var& a, const juce::var& b)
{
    if (isNumber (a) && isNumber (b))
    {
        const auto compare = [] (auto x, auto y) { return x == y ? 0 : x > y ? 1 : -1; };
        // Two integers are compared as int64, since a double cannot tell 9007199254740993 from
        // 9007199254740992.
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
    // An array of exactly the maximum size still passes.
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
    // Starts at 2 because the array that takes the new element is level 1. The budget lets at most
    // 4095 elements be looked at, so adding a huge array stays cheap.
    if (auto looksLeft = 4096; newElement.isArray())
        probeNesting ({ newElement.getArray(), nullptr }, 2, looksLeft);
}

juce::Identifier getTypeName (int typeCode)
{
    static constexpr std::pair<int, const char*> names[] { { 0, "undefined" },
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

    // Only an exact match has a name: 9 gives "IndexOrArray", but 5 gives "Unknown".
    for (const auto& [code, name] : names)
        if (code == typeCode)
            return toIdentifier (name);

    return "Unknown";
}

juce::String formatErrorWithLine (int line, const juce::String& message) { return "Line " + juce::String (line) + ": " + message; }
} // namespace vexa
