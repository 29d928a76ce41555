/*
 * Puts the functions, constants and classes that are built into the language on a script's root
 * object. Each group of native functions is a constant table of names and plain function pointers,
 * which addMethods copies into an object. addBuiltIns places one table on the root itself and
 * wraps the others in class objects through addClass. Math is the exception: it is an API class
 * and is registered with the root's data, which must therefore exist before the call.
 */
#include "scripting/language/builtins/BuiltIns.h"

#include "scripting/language/objects/ApiHelpers.h"
#include "scripting/language/runtime/RootObject.h"

namespace vexa::script
{
namespace
{
using Args = const juce::var::NativeFunctionArgs&;
using juce::var;

// Does nothing unless it is called on the root object, and gives undefined either way. eval
// differs in that it hands back the value of the text.
var exec (Args args)
{
    if (auto* root = objectAs<RootObject> (args.thisObject))
        root->execute (getArgument (args, 0).toString(), false);

    return var::undefined();
}

var eval (Args args)
{
    auto* root = objectAs<RootObject> (args.thisObject);
    return root != nullptr ? root->evaluate (getArgument (args, 0).toString()) : var::undefined();
}

var stringify (Args args) { return toJson (getArgument (args, 0)); }
// An empty text gives 0, the value of its terminator.
var charToInt (Args args) { return (int) getArgument (args, 0).toString()[0]; }

/** Passes over whatever is no octal digit, and keeps the low 63 bits. */
juce::int64 parseOctal (const juce::String& text)
{
    // Unsigned, so that a text with too many digits wraps around instead of overflowing a signed
    // number.
    juce::uint64 value = 0;

    for (const auto c : text)
        if (c >= '0' && c <= '7')
            value = value * 8 + (juce::uint64) (c - '0');

    // Shifting up and down again clears the top bit, so the result is never negative. "017" gives
    // 1 * 8 + 7 = 15.
    return (juce::int64) (value << 1 >> 1);
}

var parseInt (Args args)
{
    const auto& value = getArgument (args, 0);

    if (value.isDouble())
        return ApiHelpers::toSafeInt ((double) value);

    // Integers pass through with all their 64 bits, without a detour through double or text.
    if (isInteger (value))
        return (juce::int64) value;

    // The test for "0x" must come before the one for "0", which would match it too. "0x1F" gives
    // 31, "010" gives 8 and "10" gives 10. A sign in front hides the zero, so "-010" is read as
    // decimal and gives -10.
    const auto text = value.toString().trim();
    return text.startsWith ("0x")  ? text.substring (2).getHexValue64()
           : text.startsWith ("0") ? parseOctal (text)
                                   : text.getLargeIntValue();
}

var parseFloat (Args args)
{
    const auto& value = getArgument (args, 0);
    return isNumber (value) ? (double) value : value.toString().trim().getDoubleValue();
}

const var typeNames[] { "void", "string", "number", "function", "object", "undefined" };

var typeOf (Args args)
{
    // The entries of matches line up with typeNames, and the first true one decides. A function
    // object must therefore be tested as a function before it is tested as an object. The last
    // entry is true, so the search can't run past the end.
    const auto& value = getArgument (args, 0);
    const bool matches[] { value.isVoid(),   value.isString(),
                           isNumber (value), value.isMethod() || objectAs<FunctionObject> (value) != nullptr,
                           value.isObject(), true };

    return typeNames[std::find (std::begin (matches), std::end (matches), true) - matches];
}

// trace gives back the JSON text of its argument; it prints nothing itself.
constexpr BuiltInMethod rootFunctions[] { { "exec", exec },           { "eval", eval },         { "trace", stringify },
                                          { "charToInt", charToInt }, { "parseInt", parseInt }, { "parseFloat", parseFloat },
                                          { "typeof", typeOf } };

constexpr BuiltInMethod objectMethods[] { { "dump", [] (Args) { return var::undefined(); } },
                                          { "clone", [] (Args args) { return cloneValue (args.thisObject); } } };

constexpr BuiltInMethod jsonMethods[] { { "stringify", stringify } };
constexpr BuiltInMethod integerMethods[] { { "parseInt", parseInt }, { "parseFloat", parseFloat } };

void addMethods (juce::DynamicObject& object, std::span<const BuiltInMethod> methods)
{
    for (const auto& method : methods)
        object.setMethod (method.name, method.function);
}

void addClass (RootObject& root, const char* name, std::span<const BuiltInMethod> methods)
{
    // The Ptr owns the new object until the root's property holds a reference of its own.
    const juce::DynamicObject::Ptr classObject = new PlainObject;
    addMethods (*classObject, methods);
    root.setProperty (name, classObject.get());
}
} // namespace

void addBuiltIns (RootObject& root)
{
    addMethods (root, rootFunctions);
    root.setProperty ("AsyncNotification", ApiHelpers::asyncNotification);
    root.setProperty ("AsyncHiPriorityNotification", ApiHelpers::asyncHiPriorityNotification);
    root.setProperty ("SyncNotification", ApiHelpers::syncNotification);

    addClass (root, "Object", objectMethods);
    addClass (root, "Array", getArrayMethods());
    addClass (root, "String", getStringMethods());
    addClass (root, "JSON", jsonMethods);
    addClass (root, "Integer", integerMethods);
    root.data->addApiClass (createMathClass());
}
} // namespace vexa::script
