#include "scripting/language/objects/ScriptingObject.h"

namespace vexa
{
void ScriptingObject::reportSoftError (const juce::String& message) const
{
    if (host != nullptr)
        host->handleSoftError (message);
}

void ScriptingObject::reportCallOutsideCallback (const juce::String& callName, const juce::String& allowedContext) const
{
    reportSoftError ("Call of " + callName + " outside of " + allowedContext + " callback");
}

bool ConstScriptingObject::checkValidObject() const { return objectExists() && ! objectDeleted(); }
} // namespace vexa
