#pragma once

#include "base/async/LambdaBroadcaster.h"
#include "base/debug/ApiProviderBase.h"
#include "scripting/language/ScriptHost.h"
#include "scripting/language/objects/ApiClass.h"
#include "scripting/language/runtime/Error.h"

namespace vexa
{
namespace script
{
class RootObject;
}

/** The VexaScript interpreter. Its host makes a new one for each compilation.

    It takes no lock: the host decides which thread compiles and which runs each callback. Functions keep their state on
    the stack and may run on several threads at once, but the variables that they share are not guarded.

    Unless said otherwise, nothing here throws: a script's failure goes into the Result, if one is given, and the value is void.
*/
class VexaJavascriptEngine final : public ApiProviderBase
{
public:
    using Breakpoint = script::Breakpoint;

    /** Fills the code editor's completion from a script processor's engine; the editor's room defines it. */
    class TokenProvider;

    /** The host may be null. */
    explicit VexaJavascriptEngine (ScriptHost*);
    ~VexaJavascriptEngine() override;

    /** Makes the object a root variable. */
    void addNativeObject (const juce::Identifier& name, juce::ReferenceCountedObject*);

    /** Makes the object a namespace under its getObjectName(). Calls on it are bound when they are parsed. */
    void addApiClass (ApiClass::Ptr);

    /** The object that scripts share as "Globals". */
    void setGlobalsObject (juce::DynamicObject::Ptr);

    /** Declares a callback of up to four parameters, which a function of that name then defines. Returns its index. */
    int createCallback (const juce::Identifier& name, int numParameters, double bufferDurationMs);

    /** Parses and runs the text. With allowDeclarations it may hold namespaces and inline functions, and use what it declares
        further down. A failure has no position; the callback's name only appears in that of a breakpoint.
    */
    juce::Result runCode (const juce::String& code, bool allowDeclarations = true, const juce::Identifier& callbackName = {});

    /** The value of one expression. */
    juce::var evaluate (const juce::String& expression, juce::Result* = nullptr);

    void setCallbackArgument (int callbackIndex, int parameterIndex, const juce::var& value);
    bool isCallbackDefined (int callbackIndex) const noexcept;

    /** Runs the callback with the arguments that were set, and forgets them. One that is not defined leaves the result alone. */
    juce::var runCallback (int callbackIndex, juce::Result* = nullptr);

    /** Missing arguments are undefined. */
    juce::var callInlineFunction (const juce::var& function, std::span<const juce::var> arguments, juce::Result* = nullptr);

    /** Calls a function or an inline function; any other value gives void. The captured values stand in for the function's own. */
    juce::var invokeWithThisObject (const juce::var& function, const juce::var::NativeFunctionArgs&, juce::Result* = nullptr,
                                    const juce::NamedValueSet* capturedValues = nullptr);

    /** The same for a native method that a script has called: a failure is thrown on to that script. */
    juce::var invokeRaw (const juce::var& function, const juce::var::NativeFunctionArgs&,
                         const juce::NamedValueSet* capturedValues = nullptr);

    /** Ends, with an error, whatever script code is running now, and tells the state broadcaster. Any thread. */
    void abort();

    /** Sends true when the engine is aborted or destroyed. */
    LambdaBroadcaster<bool>& getStateBroadcaster() noexcept { return stateBroadcaster; }

    /** True from the start of the destructor on: a listener that runs the engine's functions on a thread of its own ends
        that work before its call returns, since the engine is torn down after it.
    */
    bool isEnding() const noexcept { return ending; }

    /** Execution is never interrupted on time. These are only kept. */
    std::atomic<double> maximumExecutionSeconds { 15.0 };
    juce::int64 extendTimeLimit (int milliseconds) noexcept { return timeOutMoment += milliseconds; }

    /** For the host to set while it compiles. */
    std::atomic<bool> isCompiling { false };

    /** Selects the long form of error messages. */
    void enableCallStack (bool enabled) noexcept { useLongErrors = enabled; }

    void addBreakpointListener (Breakpoint::Listener* listener) { breakpointListeners.add (listener); }
    void notifyBreakpointHit (int breakpointIndex);

    void refreshDebugInformation();
    void clearDebugInformation();
    juce::StringArray listOneParameterInlineFunctions() const;

    /** The inline function of a name such as listOneParameterInlineFunctions() gives, or void. */
    juce::var findInlineFunction (const juce::String& qualifiedName) const;

    /** The path is empty for a script that the host provided, and the error for one that compiled. */
    int countIncludedFiles() const noexcept;
    juce::String includedFileName (int index) const;
    juce::String includedFilePath (int index) const;
    juce::String includedFileError (int index) const;

    /** The text as it was read for this compilation. */
    juce::String includedFileText (int index) const;

    script::RootObject& getRoot() const noexcept { return *root; }

    int countDebugEntries() const override;
    DebugInformationBase::Ptr getDebugEntry (int index) override;
    TypeBadge getTypeBadge (int type) const override { return defaultTypeBadge (type); }
    juce::String getHoverText (const juce::String& token) override;

    /** What it finds by evaluating the token lasts until the next call. Message thread. */
    DebugableObjectBase* findDebugObject (const juce::String& token) override;

private:
    /** A breakpoint that the function raises fails it; unless told to skip it, it also shows the scope and tells the listeners. */
    template <typename Function>
    juce::var runGuarded (const juce::Identifier& boundaryName, bool showsPosition, juce::Result*, Function&&, bool handlesBreakpoints = true);

    /** Evaluates what the debugger asks about: a breakpoint that this hits is not one that the user stopped at. */
    juce::var evaluateForDebugger (const juce::String& token, juce::Result&);

    juce::String formatErrorMessage (script::Error, const juce::Identifier& callbackName) const;
    void handleBreakpoint (const Breakpoint&);

    const juce::ReferenceCountedObjectPtr<script::RootObject> root;
    LambdaBroadcaster<bool> stateBroadcaster;
    WeakListenerList<Breakpoint::Listener> breakpointListeners;
    std::atomic<juce::int64> timeOutMoment { 0 };
    std::atomic<bool> useLongErrors { false }, ending { false };

    juce::var inspectedValue;
    std::unique_ptr<DynamicDebugableObjectWrapper> inspectedWrapper;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VexaJavascriptEngine)
    JUCE_DECLARE_NON_COPYABLE (VexaJavascriptEngine)
};
} // namespace vexa
