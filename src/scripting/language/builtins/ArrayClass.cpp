/*
 * Gives scripts their array methods and runs those that take a callback. onArray turns a method on
 * an element list into a plain native function that works on the script's own array, so changes
 * are made in place. The table of these functions is what getArrayMethods hands out. The names
 * find, some, map and filter are not in it: findArrayCallbackMethod recognises them, and
 * callArrayCallbackMethod then runs the callback in the scope it is given.
 */
#include "scripting/language/builtins/BuiltIns.h"
#include "scripting/language/objects/ApiHelpers.h"
#include "scripting/language/runtime/FunctionObject.h"
#include "scripting/language/runtime/InlineFunction.h"
#include "scripting/language/values/Release.h"
#include "scripting/language/values/Sorting.h"

namespace vexa::script
{
namespace
{
using Args = const juce::var::NativeFunctionArgs&;
using Elements = juce::Array<juce::var>;
using juce::var;

/** Called on anything but an array, a method sees an empty one and leaves no trace. */
template <var (*method) (Elements&, Args)>
var onArray (Args args)
{
    Elements none;
    auto* elements = args.thisObject.getArray();
    return method (elements != nullptr ? *elements : none, args);
}

std::span<const var> argumentsOf (Args args) noexcept { return { args.arguments, (size_t) args.numArguments }; }

// Both checks come before the insertion, so one that throws leaves the array as it was. A negative
// index appends, which the callers that pass -1 rely on.
void insertChecked (Elements& elements, int index, const var& value)
{
    checkArraySize (elements.size() + 1);
    checkArrayNesting (value);
    elements.insert (index, value);
}

bool holds (const Elements& elements, const var& value)
{
    return std::any_of (elements.begin(), elements.end(), [&] (const var& element) { return valuesEqual (value, element); });
}

var contains (Elements& elements, Args args) { return holds (elements, getArgument (args, 0)); }

var remove (Elements& elements, Args args)
{
    elements.removeIf ([&] (const var& element) { return valuesEqual (getArgument (args, 0), element); });
    return {};
}

var removeElement (Elements& elements, Args args)
{
    const auto index = ApiHelpers::toSafeInt (getArgument (args, 0));

    // getReference needs a valid index, whereas Array::remove ignores one that is out of range, so
    // only this step needs the test.
    if (juce::isPositiveAndBelow (index, elements.size()))
        releaseInLoop (elements.getReference (index));

    elements.remove (index);
    return {};
}

var join (Elements& elements, Args args)
{
    const auto separator = getArgument (args, 0).toString();
    juce::MemoryOutputStream text;

    for (int i = 0; i < elements.size(); ++i)
    {
        text << (i > 0 ? separator : juce::String()) << elements.getReference (i).toString();
        // Checked after each element, so that an oversized text is stopped while it grows and not
        // once it is complete.
        checkTextSize (text.getDataSize());
    }

    return text.toUTF8();
}

var push (Elements& elements, Args args)
{
    // The values go in one by one. If a check throws on a later one, those before it stay in the
    // array.
    for (const auto& value : argumentsOf (args))
        insertChecked (elements, -1, value);

    return args.thisObject.isArray() ? var (elements.size()) : var();
}

var pushIfNotAlreadyThere (Elements& elements, Args args)
{
    // Each value is compared with the array as it stands by then, so one that is given twice goes
    // in once: [1] with 2 and 2 becomes [1, 2], and the result is 2.
    for (const auto& value : argumentsOf (args))
        if (! holds (elements, value))
            insertChecked (elements, -1, value);

    return args.thisObject.isArray() ? var (elements.size()) : var();
}

// For an empty array the index is -1, on which removeAndReturn changes nothing and gives a void
// var.
var pop (Elements& elements, Args) { return elements.removeAndReturn (elements.size() - 1); }

var sort (Elements& elements, Args)
{
    // Strictly less than zero, because a sorting order must not put equal elements before each
    // other.
    sortInBounds (elements.begin(), elements.end(), [] (const var& a, const var& b) { return compareVars (a, b) < 0; });
    return {};
}

var sortNatural (Elements& elements, Args)
{
    // Runs of digits compare as numbers, so "a2" comes before "a10".
    sortInBounds (elements.begin(), elements.end(),
                  [] (const var& a, const var& b) { return a.toString().compareNatural (b.toString()) < 0; });
    return {};
}

var insert (Elements& elements, Args args)
{
    // Held in 64 bits, since first + i - 1 could overflow an int for an index near the largest
    // one. The minimum with the current size turns a position past the end into an append. For [a,
    // d], index 1 and the values b and c, b goes to 1 and c to 2, which gives [a, b, c, d].
    const juce::int64 first = ApiHelpers::toSafeInt (getArgument (args, 0));

    for (int i = 1; i < args.numArguments; ++i)
        insertChecked (elements, (int) std::min<juce::int64> (first + i - 1, elements.size()), args.arguments[i]);

    return {};
}

var concat (Elements& elements, Args args)
{
    for (const auto& other : argumentsOf (args))
    {
        // A value that is no array has size 0 and adds nothing. The count is taken before anything
        // is added, so that an array joined to itself stops after its old elements.
        const auto count = other.size();
        checkArraySize (elements.size() + count);

        // The var is copied first because other may be this same array, and add may then move the
        // storage that other[i] refers to.
        for (int i = 0; i < count; ++i)
            elements.add (var (other[i]));
    }

    return {};
}

var indexOf (Elements& elements, Args args)
{
    const auto isEqual = ApiHelpers::toSafeInt (getArgument (args, 2)) != 0 ? strictEquals : valuesEqual;

    // A negative start counts as 0. A start at or past the end skips the loop and gives -1.
    for (int i = std::max (0, ApiHelpers::toSafeInt (getArgument (args, 1))); i < elements.size(); ++i)
        if (isEqual (elements.getReference (i), getArgument (args, 0)))
            return i;

    return -1;
}

var reverse (Elements& elements, Args)
{
    std::reverse (elements.begin(), elements.end());
    return {};
}

var reserve (Elements& elements, Args args)
{
    // Read with 64 bits, so that a size beyond the range of int still reaches the check before it
    // is cast. Only storage is set aside; the number of elements stays the same.
    const auto size = ApiHelpers::toSafeInt<juce::int64> (getArgument (args, 0));
    checkArraySize (size);
    elements.ensureStorageAllocated ((int) size);
    return {};
}

var clear (Elements& elements, Args)
{
    for (auto& element : elements)
        releaseInLoop (element);
    // clearQuick keeps the storage, so space set aside by reserve is still there afterwards.
    elements.clearQuick();
    return {};
}

// isArray goes without onArray because it looks at its argument, not at the object it is called
// on.
constexpr BuiltInMethod methods[] { { "contains", onArray<contains> },
                                    { "remove", onArray<remove> },
                                    { "removeElement", onArray<removeElement> },
                                    { "join", onArray<join> },
                                    { "push", onArray<push> },
                                    { "pushIfNotAlreadyThere", onArray<pushIfNotAlreadyThere> },
                                    { "pop", onArray<pop> },
                                    { "sort", onArray<sort> },
                                    { "sortNatural", onArray<sortNatural> },
                                    { "insert", onArray<insert> },
                                    { "concat", onArray<concat> },
                                    { "indexOf", onArray<indexOf> },
                                    { "isArray", [] (Args args) { return var (getArgument (args, 0).isArray()); } },
                                    { "reverse", onArray<reverse> },
                                    { "reserve", onArray<reserve> },
                                    { "clear", onArray<clear> } };

/** In the order of ArrayCallbackMethod. */
const juce::Identifier callbackMethodNames[] { "find", "some", "map", "filter" };
} // namespace

std::span<const BuiltInMethod> getArrayMethods() noexcept { return methods; }

std::optional<ArrayCallbackMethod> findArrayCallbackMethod (const juce::Identifier& name) noexcept
{
    // The position in the table becomes the enum value: "map" is found at 2, which is
    // ArrayCallbackMethod::Map. A new name must take the same place in both lists.
    const auto* found = std::find (std::begin (callbackMethodNames), std::end (callbackMethodNames), name);
    return found != std::end (callbackMethodNames) ? std::optional ((ArrayCallbackMethod) (found - callbackMethodNames)) : std::nullopt;
}

// The first argument is the callback. It may be a function object, an inline function or a native
// method; anything else throws before an element is visited.
var callArrayCallbackMethod (ArrayCallbackMethod method, const Scope& scope, Args args)
{
    const auto& callback = getArgument (args, 0);
    const auto* function = objectAs<FunctionObject> (callback);
    const auto* inlineFunction = objectAs<InlineFunction> (callback);

    if (function == nullptr && inlineFunction == nullptr && ! callback.isMethod())
        throw juce::String ("not a function");

    // All calls of a function share their variables. An inline function has none to keep there.
    const juce::DynamicObject::Ptr variables = function != nullptr ? new PlainObject : nullptr;

    const auto call = [&] (std::span<const var> arguments)
    {
        // A native callback is called with the second argument as its object and with no
        // arguments, so the element is not passed to it.
        return function != nullptr         ? function->invokeIn (*variables, scope, arguments)
               : inlineFunction != nullptr ? inlineFunction->invoke (scope, arguments)
                                           : Value (callback.getNativeFunction() ({ getArgument (args, 1), nullptr, 0 }));
    };

    // thisObject must be an array here, since the pointer is used without the fallback that
    // onArray has.
    const auto& elements = *args.thisObject.getArray();
    Elements collected;

    // The callback may change the array.
    for (int i = 0, numVisited = 0, sizeAtStart = elements.size(); i < std::min (sizeAtStart, elements.size()); ++i)
    {
        // Skipped elements are not counted either. If the second of three is skipped, the third is
        // passed the number 1, although its index is 2.
        if (! isDefined (elements.getReference (i)))
            continue;

        // The element is copied before the call, so find and filter give back the value the
        // callback saw, even if it has replaced or removed that element. Elements added meanwhile
        // are not visited, as the loop ends at the smaller of the old and the current size.
        const var arguments[] { elements[i], numVisited++, args.thisObject };
        const auto result = call (arguments);

        // Map keeps each result, true or not, and checks it because a callback can return
        // anything. Filter can't collect more elements than the array had at the start, so it adds
        // without a check. What is left is find and some, which stop at the first true result.
        if (method == ArrayCallbackMethod::Map)
            insertChecked (collected, -1, result.toVar());
        else if (result.toBool() && method == ArrayCallbackMethod::Filter)
            collected.add (arguments[0]);
        else if (result.toBool())
            return method == ArrayCallbackMethod::Some ? var (true) : arguments[0];
    }

    // Reached by find and some only when no result was true.
    return method == ArrayCallbackMethod::Some ? var (false) : method == ArrayCallbackMethod::Find ? var() : var (std::move (collected));
}
} // namespace vexa::script
