/*
 * Passes reports of misuse to the script's host, which is held weakly, so they are dropped once it
 * has gone.
 */
#include "scripting/language/objects/ScriptingObject.h"

namespace vexa
{
void ScriptingObject::reportSoftError (const juce::String& message) const
{
    if (host != nullptr)
        host->handleSoftError (message);
}

// Asks first, so that no string is built from the literal when nothing listens.
void ScriptingObject::reportSoftError (const char* message) const
{
    if (listensForSoftErrors())
        host->handleSoftError (message);
}

bool ScriptingObject::listensForSoftErrors() const noexcept
{
    const auto* owner = host.get();
    return owner != nullptr && owner->listensForSoftErrors();
}

void ScriptingObject::reportCallOutsideCallback (const char* callName, const char* allowedContext) const
{
    reportSoftError ([&] { return juce::String ("Call of ") + callName + " outside of " + allowedContext + " callback"; });
}

bool ConstScriptingObject::checkValidObject() const
{
    // objectExists() is false unless overridden, so an object that does not override it fails here
    // each time.
    if (objectExists() && ! objectDeleted())
        return true;

    reportSoftError ([this]
                     { return getObjectName().toString() + " " + getExpressionName().toString() + (objectExists() ? " was deleted" : " does not exist."); });
    return false;
}
} // namespace vexa
