/*
 * Runs script text, callbacks and function values against one RootObject, which holds the
 * variables, callbacks, namespaces and debug information that the methods share. The entry points
 * that report a Result go through runGuarded(), which turns a thrown failure into that Result and
 * a void value; invokeRaw() does not, so that its failures travel on to the calling script. A
 * callback is declared first with createCallback(), gets its arguments by index, and is then run
 * by the same index. The debugger's functions evaluate tokens against the same root, so they see
 * the script's live values.
 */
#include "scripting/language/VexaJavascriptEngine.h"

#include "scripting/language/builtins/BuiltIns.h"
#include "scripting/language/runtime/RootObject.h"

namespace vexa
{
using namespace script;

namespace
{
// Boundary names for error messages: the first stands for code that runs outside a named callback,
// the second for function values called through invokeWithThisObject().
const juce::Identifier onInitId ("onInit"), functionId ("function");
}

VexaJavascriptEngine::VexaJavascriptEngine (ScriptHost* host) : root (new RootObject (host))
{
    // The shared part is otherwise made on first use, which could happen on two threads at once.
    masterReference.getSharedPointer (this);
    addBuiltIns (*root);
}

// The order matters: running code is told to stop first, then the host lets go of its values, and
// only then is the root shut down.
VexaJavascriptEngine::~VexaJavascriptEngine()
{
    // Set before abort(), whose listeners are called synchronously and may ask isEnding() to tell
    // destruction from a plain abort.
    ending = true;
    abort();

    if (root->host != nullptr)
        root->host->engineWillBeCleared (*this);

    // From here on weak references to the engine read as null. The host was called before this,
    // while they still worked.
    masterReference.clear();
    // The wrapper was made for the object in inspectedValue, so it goes before the value does.
    inspectedWrapper = nullptr;
    inspectedValue = juce::var();
    // The root is reference counted, so letting go of the pointer alone would not end it while
    // something else still holds it.
    root->shutDown();
}

void VexaJavascriptEngine::addNativeObject (const juce::Identifier& name, juce::ReferenceCountedObject* object)
{
    root->setProperty (name, object);
}
void VexaJavascriptEngine::addApiClass (ApiClass::Ptr apiClass) { root->data->addApiClass (std::move (apiClass)); }

void VexaJavascriptEngine::setGlobalsObject (juce::DynamicObject::Ptr globals)
{
    // This has to come before the move below, which leaves the pointer empty.
    addNativeObject ("Globals", globals.get());
    root->data->globals = std::move (globals);
}

int VexaJavascriptEngine::createCallback (const juce::Identifier& name, int numParameters, double bufferDurationMs)
{
    root->data->callbacks.add (new Callback (name, numParameters, bufferDurationMs));
    // The new callback is the last entry, so the first one declared gets 0 and the third gets 2.
    return root->data->callbacks.size() - 1;
}

// Calls the function and catches what scripts and native code throw. Each handler only writes the
// failure text; the Result is filled in one place after the handlers. Without a Result the text is
// dropped, and the caller sees nothing but void.
template <typename Function>
juce::var VexaJavascriptEngine::runGuarded (const juce::Identifier& boundaryName, bool showsPosition, juce::Result* result,
                                            Function&& function, bool handlesBreakpoints)
{
    juce::String failure;

    try
    {
        auto value = function();

        // Success is written too, so a failure left in the caller's Result by an earlier call does
        // not linger.
        if (result != nullptr)
            *result = juce::Result::ok();

        return value;
    }
    catch (const Error& error)
    {
        failure = showsPosition ? formatErrorMessage (error, boundaryName) : error.message;
    }
    catch (const Breakpoint& hit)
    {
        // Comes before the message is formed, while the hit's local scope is at hand. The run
        // still ends as a failure afterwards: a breakpoint does not resume the script.
        if (handlesBreakpoints)
            handleBreakpoint (hit);

        // A breakpoint gets its position even where showsPosition is false.
        failure = formatErrorMessage (Error::fromBreakpoint (hit), boundaryName);
    }
    catch (const juce::String& message)
    {
        // A plain String is what a host throws from acquireScriptedLock() to refuse a lock.
        failure = message;
    }
    catch (const juce::Result& thrown)
    {
        failure = thrown.getErrorMessage();
    }
    catch (const std::exception& exception)
    {
        failure = exception.what();
    }

    if (result != nullptr)
        *result = juce::Result::fail (failure);

    return {};
}

juce::String VexaJavascriptEngine::formatErrorMessage (Error error, const juce::Identifier& callbackName) const
{
    if (useLongErrors)
        return error.message + " \n:\t\t\t" + callbackName.toString() + "() - " + error.locationText() + "\t\n";

    // The short form names the callback only if the boundary is a declared callback other than
    // onInit and the error has no external location. For the names of inline functions the lookup
    // normally finds nothing, and the message starts with the location.
    const auto* callback = root->data->getCallback (callbackName);
    const auto isNamed = callback != nullptr && error.externalLocation.isEmpty() && callbackName != onInitId;

    return (isNamed ? callback->describeName() + " - " : juce::String()) + error.locationText() + ": " + error.message + " ";
}

void VexaJavascriptEngine::handleBreakpoint (const Breakpoint& hit)
{
    // Copies the locals of the stopped function into the root, where the debug information is
    // gathered from; "this" is left out. The scope is null when the breakpoint has no locals to
    // show.
    if (hit.localScope != nullptr)
        for (const auto& variable : hit.localScope->getProperties())
            if (variable.name.toString() != "this")
                setScriptProperty (*root, variable.name, variable.value);

    // Refreshed after the copy, so that it includes the locals, and before the listeners are
    // called, so that they find it up to date.
    refreshDebugInformation();
    notifyBreakpointHit (hit.index);
}

void VexaJavascriptEngine::notifyBreakpointHit (int breakpointIndex)
{
    breakpointListeners.call ([breakpointIndex] (Breakpoint::Listener& listener) { listener.onBreakpointHit (breakpointIndex); });
}

juce::Result VexaJavascriptEngine::runCode (const juce::String& code, bool allowDeclarations, const juce::Identifier& callbackName)
{
    auto result = juce::Result::ok();

    // The value is of no interest here, so the lambda returns void and the outcome comes back
    // through the result alone.
    runGuarded (callbackName.isValid() ? callbackName : onInitId, false, &result,
                [&]
                {
                    root->execute (code, allowDeclarations);
                    return juce::var();
                });

    return result;
}

juce::var VexaJavascriptEngine::evaluate (const juce::String& expression, juce::Result* result)
{
    return runGuarded (onInitId, false, result, [&] { return root->evaluate (expression); });
}

void VexaJavascriptEngine::setCallbackArgument (int callbackIndex, int parameterIndex, const juce::var& value)
{
    // An index that was never declared gives null, and the argument is then ignored.
    if (auto* callback = root->data->callbacks.getObjectPointer (callbackIndex))
        callback->setParameterValue (parameterIndex, value);
}

bool VexaJavascriptEngine::isCallbackDefined (int callbackIndex) const noexcept
{
    const auto* callback = root->data->callbacks.getObjectPointer (callbackIndex);
    return callback != nullptr && callback->isDefined();
}

juce::var VexaJavascriptEngine::runCallback (int callbackIndex, juce::Result* result)
{
    auto* callback = root->data->callbacks.getObjectPointer (callbackIndex);
    juce::var value;

    // The check also covers a null callback, so the lambda can use the pointer. A declared
    // callback without a body still has its locals reset, or arguments set for it would stay
    // behind; an unknown index does nothing at all.
    if (isCallbackDefined (callbackIndex))
        value = runGuarded (callback->name, true, result, [&] { return callback->runBody (Execution (*root)).toVar(); });
    else if (callback != nullptr)
        callback->resetLocals();

    return value;
}

juce::var VexaJavascriptEngine::callInlineFunction (const juce::var& value, std::span<const juce::var> arguments, juce::Result* result)
{
    // The counted pointer keeps the function alive for the call, even if the script replaces the
    // variable that held it.
    const InlineFunction::Ptr function = objectAs<InlineFunction> (value);

    if (function == nullptr)
    {
        if (result != nullptr)
            *result = juce::Result::fail ("No valid function");

        return {};
    }

    // Answers for any index the function asks about: with two arguments, index 2 gives undefined.
    // A negative index becomes a huge unsigned number and gives undefined as well.
    const auto getArgument = [&] (int index)
    { return (size_t) index < arguments.size() ? Value (arguments[(size_t) index]) : Value::undefined(); };

    return runGuarded (function->name, true, result,
                       [&] { return function->invoke (Scope (Execution (*root)), Value::undefined(), getArgument).toVar(); });
}

juce::var VexaJavascriptEngine::invokeWithThisObject (const juce::var& function, const juce::var::NativeFunctionArgs& args,
                                                      juce::Result* result, const juce::NamedValueSet* capturedValues)
{
    return runGuarded (functionId, true, result, [&] { return invokeRaw (function, args, capturedValues); });
}

// Tries the two kinds of function in turn. A function object receives the arguments with their
// "this" and the captured values; an inline function gets "this" through its Execution, and the
// captured values play no part.
juce::var VexaJavascriptEngine::invokeRaw (const juce::var& value, const juce::var::NativeFunctionArgs& args,
                                           const juce::NamedValueSet* capturedValues)
{
    if (const FunctionObject::Ptr function = objectAs<FunctionObject> (value))
        return function->invoke (Scope (Execution (*root)), args, capturedValues).toVar();

    if (const InlineFunction::Ptr function = objectAs<InlineFunction> (value))
        return function->invoke (Scope (Execution (*root, &args.thisObject)), { args.arguments, (size_t) args.numArguments }).toVar();

    return {};
}

void VexaJavascriptEngine::abort()
{
    // Running loops check the count and end: an abort that only told the broadcaster left an endless loop spinning.
    ++root->numAborts;
    timeOutMoment = 0;
    // Sent after the count has gone up, so that a listener which waits here for its own script
    // thread finds that script already ending. Being synchronous, it returns only once the
    // listeners are done, which the destructor relies on.
    stateBroadcaster.sendMessage (juce::sendNotificationSync, true);
}

void VexaJavascriptEngine::refreshDebugInformation() { root->data->createDebugInformation (*root); }
void VexaJavascriptEngine::clearDebugInformation() { root->data->clearDebugInformation(); }
int VexaJavascriptEngine::countDebugEntries() const { return root->data->countDebugEntries(); }
DebugInformationBase::Ptr VexaJavascriptEngine::getDebugEntry (int index) { return root->data->getDebugEntry (index); }

juce::StringArray VexaJavascriptEngine::listOneParameterInlineFunctions() const
{
    juce::StringArray names;
    // The 1 is the number of parameters to look for. The root's own functions come first, then
    // those of each namespace.
    root->data->collectInlineFunctionNames (1, names);

    for (const auto& space : root->data->namespaces)
        space->collectInlineFunctionNames (1, names);

    return names;
}

juce::var VexaJavascriptEngine::findInlineFunction (const juce::String& qualifiedName) const
{
    // "Drums.hit" looks for hit in the namespace Drums, and a plain "hit" looks in "root". The
    // test for a dot is needed because upToFirstOccurrenceOf() returns the whole text when there
    // is none, which would make "hit" the namespace.
    const auto spaceName = qualifiedName.containsChar ('.') ? qualifiedName.upToFirstOccurrenceOf (".", false, false) : "root";

    if (const auto* space = root->data->getNamespace (toIdentifier (spaceName)))
        if (auto* function = space->findInlineFunction (toIdentifier (qualifiedName.fromLastOccurrenceOf (".", false, false))))
            return function;

    return {};
}

int VexaJavascriptEngine::countIncludedFiles() const noexcept { return (int) root->data->includedFiles.size(); }
// For this and the getters below, the index must lie between 0 and countIncludedFiles() - 1.
juce::String VexaJavascriptEngine::includedFileName (int index) const { return root->data->includedFiles[(size_t) index].referenceName; }
juce::String VexaJavascriptEngine::includedFilePath (int index) const
{
    return root->data->includedFiles[(size_t) index].file.getFullPathName();
}
juce::String VexaJavascriptEngine::includedFileError (int index) const
{
    return root->data->includedFiles[(size_t) index].result.getErrorMessage();
}
juce::String VexaJavascriptEngine::includedFileText (int index) const { return root->data->includedFiles[(size_t) index].text; }

juce::var VexaJavascriptEngine::evaluateForDebugger (const juce::String& token, juce::Result& result)
{
    return runGuarded (onInitId, false, &result, [&] { return root->evaluate (token); }, false);
}

juce::String VexaJavascriptEngine::getHoverText (const juce::String& token)
{
    auto result = juce::Result::ok();
    const auto text = evaluateForDebugger (token, result).toString();
    // Empty when the evaluation failed or adds nothing: a variable x holding 12 gives "x: 12",
    // while the literal 12 evaluates to its own text and gives no hover.
    return result.wasOk() && text != token ? token + ": " + text : juce::String();
}

DebugableObjectBase* VexaJavascriptEngine::findDebugObject (const juce::String& token)
{
    if (token.isEmpty())
        return nullptr;

    // Listed entries win, and for them nothing is evaluated.
    if (auto* listed = ApiProviderBase::findDebugObject (token))
        return listed;

    auto result = juce::Result::ok();
    // Kept in a member because the pointer returned below may point into this value, which must
    // outlive the call. A failed evaluation leaves it void, and the result is then null.
    inspectedValue = evaluateForDebugger (token, result);

    // Arrays and strings are represented by the listed entry of their type instead of by their
    // contents.
    if (inspectedValue.isArray() || inspectedValue.isString())
        return ApiProviderBase::findDebugObject (inspectedValue.isArray() ? "Array" : "String");

    if (auto* inspectable = objectAs<DebugableObjectBase> (inspectedValue))
        return inspectable;

    auto* object = inspectedValue.getDynamicObject();
    // A plain dynamic object cannot be inspected itself, so it gets a wrapper that the engine
    // owns. Any other value clears the old wrapper, and null is returned.
    inspectedWrapper = object != nullptr ? std::make_unique<DynamicDebugableObjectWrapper> (object, token, token) : nullptr;
    return inspectedWrapper.get();
}
} // namespace vexa
