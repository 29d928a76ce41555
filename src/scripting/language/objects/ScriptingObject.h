#pragma once

#include "scripting/language/ScriptHost.h"
#include "scripting/language/objects/ApiClass.h"

#include <concepts>

namespace vexa
{
/** Ties a native object to the host of the script that made it. The object may outlive that host. */
class ScriptingObject
{
public:
    explicit ScriptingObject (ScriptHost* owner) : host (owner) {}
    virtual ~ScriptingObject() = default;

    ScriptingObject (const ScriptingObject&) = default;
    ScriptingObject& operator= (const ScriptingObject&) = default;

    ScriptHost* getScriptHost() const noexcept { return host; }

    /** The host as one of the other things it is. Null if it is not, or has gone. */
    template <typename Type>
    Type* getScriptProcessor() const noexcept
    {
        return dynamic_cast<Type*> (host.get());
    }

    /** Misuse that does not stop the script. The text is formed only while something listens, so that a report on the
        audio thread allocates nothing where nothing takes it: a literal as it stands, a longer text by a function.
    */
    void reportSoftError (const juce::String& message) const;
    void reportSoftError (const char* message) const;

    template <std::invocable Builder>
    void reportSoftError (Builder&& buildMessage) const
    {
        if (listensForSoftErrors())
            reportSoftError (juce::String (buildMessage()));
    }

    void reportCallOutsideCallback (const char* callName, const char* allowedContext) const;
    bool listensForSoftErrors() const noexcept;

    /** Stops the script, with an error at the call. */
    [[noreturn]] static void raiseScriptError (const juce::String& message) { throw message; }

private:
    juce::WeakReference<ScriptHost> host;
};

/** The base of the objects that scripts create or obtain. */
class ConstScriptingObject : public ScriptingObject, public ApiClass
{
public:
    using ScriptingObject::ScriptingObject;

    /** An object that stands for a native target answers these two. */
    virtual bool objectExists() const { return false; }
    virtual bool objectDeleted() const { return false; }

    /** Whether the target can be used. If not, it reports why, and the method should do nothing and give its empty result. */
    bool checkValidObject() const;

    void setInstanceName (const juce::String& name) { instanceName = name; }
    juce::Identifier getExpressionName() const override { return instanceName.isEmpty() ? getObjectName() : instanceName; }

private:
    juce::String instanceName;
};

/** The base of an object whose members are properties. */
class DynamicScriptingObject : public ScriptingObject, public PlainObject
{
public:
    DynamicScriptingObject (ScriptHost* owner, juce::String name) : ScriptingObject (owner), instanceName (std::move (name)) {}

    virtual juce::Identifier getObjectName() const = 0;
    virtual bool objectExists() const = 0;
    virtual bool objectDeleted() const = 0;

    bool checkValidObject() const { return objectExists() && ! objectDeleted(); }
    juce::String getInstanceName() const { return instanceName; }

private:
    const juce::String instanceName;
};
} // namespace vexa
