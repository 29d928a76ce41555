#pragma once

#include "base/async/LambdaBroadcaster.h"
#include "base/debug/DebugInformation.h"
#include "scripting/language/objects/ScriptingObject.h"

namespace vexa
{
/** A script function that a native object calls later. Once the function has gone, or the script has been recompiled,
    calls do nothing and answer ok.

    The function is held weakly, unless the value handed over is its only owner besides the code that writes it. Calls may
    come from any thread; replacing the holder meanwhile is for its owner to guard.
*/
class WeakCallbackHolder : public ScriptingObject
{
public:
    /** A script value that native code can call. It must be a ReferenceCountedObject as well. */
    class CallableObject
    {
    public:
        CallableObject() { masterReference.getSharedPointer (this); }
        virtual ~CallableObject() = default;

        /** The return place may be null. By default the engine runs the object as a script function, with these captured values. */
        virtual juce::Result callWithThisObject (VexaJavascriptEngine&, const juce::var::NativeFunctionArgs&, juce::var* returnValue,
                                                 const juce::NamedValueSet* capturedValues);

        virtual bool isRealtimeSafe() const = 0;
        virtual bool allowsStrongHold() const { return true; }
        virtual juce::NamedValueSet getCapturedValues() const { return {}; }
        virtual void registerCallSource (DebugableObjectBase* /*source*/, const juce::Identifier& /*callbackId*/) {}
        virtual juce::String getCallableName() const { return {}; }
        virtual juce::String getCallableDescription() const { return {}; }

        /** How many of its references the script's code itself holds, such as the expression that writes it. */
        virtual int getNumReferencesFromCode() const { return 0; }

        /** The number that it declares, or -1 if it takes any. */
        virtual int getNumParameters() const { return -1; }

        juce::var asScriptValue() { return dynamic_cast<juce::ReferenceCountedObject*> (this); }

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (CallableObject)
        JUCE_DECLARE_NON_COPYABLE (CallableObject)
    };

    /** The callables of one script processor that have made themselves known. Any thread but the audio thread. */
    class CallableObjectManager
    {
    public:
        virtual ~CallableObjectManager() = default;

        void registerCallableObject (CallableObject*);
        void deregisterCallableObject (CallableObject*);

        /** Forgets them all, as a recompilation starts: what the earlier script made and something still holds is not listed.
            Then tells the recompile broadcaster, on the calling thread.
        */
        void clearCallableObjects();
        std::vector<juce::WeakReference<CallableObject>> getRegisteredCallableObjects() const;

        /** Sends as a recompilation starts. */
        LambdaBroadcaster<>& getRecompileBroadcaster() noexcept { return recompileBroadcaster; }

    private:
        LambdaBroadcaster<> recompileBroadcaster;
        juce::CriticalSection lock;
        std::vector<juce::WeakReference<CallableObject>> callables;
    };

    WeakCallbackHolder();

    /** The parent may be null. A value that cannot be called leaves the holder empty. */
    WeakCallbackHolder (ScriptHost*, ApiClass* parent, const juce::var& function, int numExpectedArguments);

    /** Neither copies the name. */
    WeakCallbackHolder (const WeakCallbackHolder&);
    WeakCallbackHolder& operator= (const WeakCallbackHolder&);
    ~WeakCallbackHolder() override;

    /** Whether a call would run anything. Only where the engine may not go meanwhile: on the scripting side, or on a thread
        that the engine joins before it goes.
    */
    explicit operator bool() const noexcept;

    /** Whether it was made with a function and an engine. Any thread: whether they still live is for its call to find out,
        on the scripting side, where the engine goes.
    */
    bool wasMadeWithFunction() const noexcept { return heldFunction; }

    /** Whether it was made with a function that has gone while its engine lives on. Where operator bool() may be asked. */
    bool hasLostItsFunction() const noexcept { return heldFunction && engine != nullptr && callable == nullptr; }

    void clear();
    void holdCallableStrongly();
    void setHighPriority (bool isHigh = true) noexcept { priority = isHigh ? ScriptHost::Priority::High : ScriptHost::Priority::Low; }

    /** Names the holder after its source, and tells the callable who calls it. */
    void registerCallSource (DebugableObjectBase* source, const juce::Identifier& callbackId);

    /** "this" is the object given to setThisObject(), or else the source object, which is held weakly. */
    void setThisObject (const juce::var& object) { thisObject = object; }
    void setSourceObject (juce::ReferenceCountedObject*);
    juce::var getThisObject() const;

    bool matches (const juce::var& function) const noexcept;
    CallableObject* getCallable() const noexcept { return callable; }
    juce::Identifier getName() const noexcept { return name; }
    int getNumExpectedArguments() const noexcept { return numExpected; }
    DebugInformationBase::Ptr createDebugEntry (const juce::Identifier& id) const;

    /** These run the function on the calling thread. A holder that never held a function, or whose engine or function has
        gone, runs nothing, answers ok and leaves the return place alone.
    */
    juce::Result callNow (const juce::var::NativeFunctionArgs&, juce::var* returnValue = nullptr) const;
    juce::Result callSynchronously (const juce::var* arguments, int numArguments, juce::var* returnValue = nullptr) const;

    /** These hand the call to the host's queue, which allocates. "this", and whether there is a function to call, are worked
        out when it runs. Any thread.
    */
    void callWithArgs (const juce::var* arguments, int numArguments) const;
    void call (const juce::var::NativeFunctionArgs& args) const { callWithArgs (args.arguments, args.numArguments); }
    void callWithOneArg (const juce::var& value) const { callWithArgs (&value, 1); }
    void callWithString (const juce::String& text) const { callWithOneArg (text); }
    void callWithBool (bool value) const { callWithOneArg (value); }

private:
    juce::Identifier name;
    ScriptHost::Priority priority = ScriptHost::Priority::Low;
    int numExpected = 0;

    juce::WeakReference<VexaJavascriptEngine> engine;
    juce::WeakReference<CallableObject> callable;
    juce::WeakReference<DebugableObjectBase> sourceObject;
    juce::var strongReference, thisObject;
    juce::NamedValueSet capturedValues;

    /** Whether it was made with a function and an engine, which another thread may ask without reading either. */
    bool heldFunction = false;
};

inline bool isCallableObject (const juce::var& value) noexcept { return objectAs<WeakCallbackHolder::CallableObject> (value) != nullptr; }
} // namespace vexa
