/*
 * Evaluates the calls in a script. A call whose target is unknown until it runs sorts itself out
 * by form: one on a member goes by the kind of object in front of the dot, any other goes straight
 * to invoke() with the scope's object as "this". Calls that were bound earlier skip that search.
 * Arguments are evaluated from left to right into a local array before the target runs, except for
 * a bound inline function, which fetches them through a callback. The function literal with
 * captures is here too, though it calls nothing: it refreshes the captures and yields the
 * function.
 */
#include "scripting/language/syntax/Calls.h"

#include "base/files/Decoding.h"
#include "scripting/language/builtins/BuiltIns.h"
#include "scripting/language/runtime/NativeCall.h"
#include "scripting/language/runtime/RootObject.h"
#include "scripting/language/values/StackArray.h"

namespace vexa::script
{
namespace
{
const juce::Identifier prototypeId ("prototype"), stringId ("String"), arrayId ("Array"), objectId ("Object");

template <size_t capacity>
class Arguments : public StackArray<juce::var, capacity>
{
public:
    /** Evaluates the call's children from that one on, as far as there is room. */
    void evaluate (const Scope& scope, const Statement& call, int firstChild)
    {
        // The cast relies on the children from firstChild on being expressions. With a capacity of
        // 16 and 17 arguments after the function, children 1 to 16 are evaluated and child 17 is
        // left out without an error.
        for (int i = firstChild; i < call.getNumChildren() && this->size() < capacity; ++i)
            this->addResultOf ([&] { return static_cast<const Expression*> (call.childAt (i))->read (scope).toVar(); });
    }
};

// Looks only at the properties of the class object itself. The pointer leads into that object's
// property set, so it must be used before script code can change the set. Null if the root object
// has no such class or the class no such name.
const juce::var* findInClass (const Scope& scope, const juce::Identifier& className, const juce::Identifier& name)
{
    auto* classObject = scope.getRoot().getProperty (className).getDynamicObject();
    return classObject != nullptr ? classObject->getProperties().getVarPointer (name) : nullptr;
}
} // namespace

// The two casts are made once, not on each call. The pointers stay good because canReplaceChild()
// refuses child 0, so an optimisation can't exchange the node that they point to.
FunctionCall::FunctionCall (SourceLocation place, Expression::Ptr function)
    : Expression (std::move (place), std::move (function)),
      memberAccess (dynamic_cast<const DotOperator*> (&operand (0))),
      plainName (dynamic_cast<const UnqualifiedName*> (&operand (0)))
{
}

Value FunctionCall::evaluate (const Scope& scope) const
try
{
    scope.execution.checkStack (location);

    // The object before the dot is evaluated once, and the result serves both for finding the
    // function and as "this". Evaluating it twice would repeat its side effects.
    if (memberAccess != nullptr)
        return callMember (scope, memberAccess->getParent().read (scope), memberAccess->member);

    // Evaluating a name would copy its value, and copying a native method allocates.
    if (const auto* variable = plainName != nullptr ? plainName->findVariable (scope) : nullptr)
        return invoke (scope, *variable, &scope.object);

    return invoke (scope, operand (0).read (scope).toVar(), &scope.object);
}
catch (const juce::String& message)
{
    location.raise (message);
}

// The order decides which function wins. A native object answers alone, and on an array the
// methods that take a callback come before anything of that name in the script's Array class.
Value FunctionCall::callMember (const Scope& scope, const Value& target, const juce::Identifier& name) const
{
    if (auto* object = target.getApiObject())
        return callApiObject (scope, *object, name);

    if (const auto method = target.getArray() != nullptr ? findArrayCallbackMethod (name) : std::nullopt)
    {
        // These alone take any number of arguments, so that none past the sixteenth goes unevaluated.
        if (getNumChildren() - 1 > maxArguments)
        {
            juce::Array<juce::var> all;

            for (int i = 1; i < getNumChildren(); ++i)
                all.add (operand (i).read (scope).toVar());

            return Value (callArrayCallbackMethod (*method, scope, { target.toVar(), all.begin(), all.size() }));
        }

        Arguments<maxArguments> arguments;
        arguments.evaluate (scope, *this, 1);
        return Value (callArrayCallbackMethod (*method, scope, { target.toVar(), arguments.data(), (int) arguments.size() }));
    }

    const auto& function = findFunction (scope, target, name);

    // Void is findFunction()'s sign for a method that the object computes and does not store as a
    // property. A property that merely holds void, on an object without such a method, goes on to
    // invoke() like any other value.
    if (auto* object = target.getDynamicObject(); object != nullptr && function.isVoid() && object->hasMethod (name))
    {
        Arguments<maxArguments> arguments;
        arguments.evaluate (scope, *this, 1);
        return Value (object->invokeMethod (name, { target.toVar(), arguments.data(), (int) arguments.size() }));
    }

    return invoke (scope, function, target.toVar());
}

Value FunctionCall::callApiObject (const Scope& scope, ApiClass& object, const juce::Identifier& name) const
{
    // Raises on every call, not on the first only: a call that ran nothing must not pass as a call that gave void.
    const auto wrapper = object.getMethod (name, getNumChildren() - 1).wrapper;

    // Noted before the arguments are evaluated, so the location is there even if one of them
    // raises an error.
    if (object.wantsCallLocations)
        object.recordCallLocation (name, { location.externalFile, location.characterIndex });

    Arguments<ApiClass::maxArguments> arguments;
    arguments.evaluate (scope, *this, 1);
    // The wrapper gets no count. It was looked up by the number of arguments, so that number is
    // settled already.
    return Value (wrapper (object, arguments.data()));
}

// Searches the object and its prototypes, then computed methods, then the String or Array class,
// and last the Object class, which serves targets of any type. The result refers to a property in
// place, so the caller must take what it needs before running more script code.
const juce::var& FunctionCall::findFunction (const Scope& scope, const Value& target, const juce::Identifier& name) const
{
    auto* object = target.getDynamicObject();

    // A chain of prototypes can be a ring.
    for (int i = 0; object != nullptr && i < maxNestingDepth; ++i, object = object->getProperty (prototypeId).getDynamicObject())
        if (const auto* property = object->getProperties().getVarPointer (name))
            return *property;

    // Static, because a reference to it is returned.
    if (static const juce::var computedMethod; target.getDynamicObject() != nullptr && target.getDynamicObject()->hasMethod (name))
        return computedMethod;

    if (target.isString() || target.getArray() != nullptr)
        if (const auto* method = findInClass (scope, target.isString() ? stringId : arrayId, name))
            return *method;

    if (const auto* method = findInClass (scope, objectId, name))
        return *method;

    location.raise ("Unknown function '" + name.toString() + "'");
}

Value FunctionCall::invoke (const Scope& scope, const juce::var& function, const juce::var& thisObject) const
{
    // The function is taken out first, because evaluating an argument may move or replace the variable that holds it.
    const auto native = function.getNativeFunction();
    // Holds a reference to the function object, which keeps it alive even if an argument
    // overwrites the last variable that had it.
    const juce::var callee (function.getObject());

    // Evaluated before it is known whether the value can be called, so their side effects happen
    // even if the call then ends in the error below.
    Arguments<maxArguments> arguments;
    arguments.evaluate (scope, *this, 1);
    const juce::var::NativeFunctionArgs args (thisObject, arguments.data(), (int) arguments.size());

    if (native != nullptr)
    {
        const ScopedNativeCall caller (location);
        return Value (native (args));
    }

    if (const auto* scriptFunction = objectAs<FunctionObject> (callee))
        return scriptFunction->invoke (scope, args);

    // An inline function gets the arguments alone; "this" is not passed on to it.
    if (const auto* inlineFunction = objectAs<InlineFunction> (callee))
        return inlineFunction->invoke (scope, { arguments.data(), arguments.size() });

    location.raise ("This expression is not a function!");
}

Value ApiCall::evaluate (const Scope& scope) const
try
{
    Arguments<ApiClass::maxArguments> arguments;
    arguments.evaluate (scope, *this, 0);

    // Tested after the arguments, because evaluating them may run script code, and the weak
    // reference can become null until then.
    if (apiClass == nullptr)
        location.raise ("API class does not exist");

    return Value (method.wrapper (*apiClass.get(), arguments.data()));
}
catch (const juce::String& message)
{
    location.raise (message);
}

Value InlineFunctionCall::evaluate (const Scope& scope) const
try
{
    // The arguments are evaluated inside the new frame, and may be calls themselves.
    scope.execution.checkStack (location);
    // The operands are read in the caller's scope, which the lambda refers to, so a name in an
    // argument means the caller's variable and not one of the called function.
    return function->invoke (scope, Value(), [&] (int index) { return operand (index).read (scope); });
}
catch (const juce::String& message)
{
    location.raise (message);
}

Value AnonymousFunctionWithCapture::evaluate (const Scope& scope) const
{
    // Collected completely before the function is touched: if reading a variable raises an error,
    // the earlier captures stay. As the function object is shared, a reference kept from a run
    // with a = 1 sees a = 2 after a later run has captured that.
    juce::NamedValueSet captured;

    for (int i = 0; i < getNumChildren(); ++i)
        setScriptProperty (captured, operand (i).referencedName(), operand (i).read (scope).toVar());

    function->setCapturedValues (std::move (captured));
    return Value (juce::var (function.get()));
}
} // namespace vexa::script
