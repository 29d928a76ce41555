#pragma once

#include "scripting/language/objects/ScriptingObject.h"

namespace vexa
{
class ProcessorWithExternalData;
}

namespace vexa::ScriptingObjects
{
/** The script object "DisplayBufferSource": hands out references to the display buffers of one module. */
class ScriptDisplayBufferSource final : public ConstScriptingObject
{
public:
    /** A null module makes a source of nothing. */
    ScriptDisplayBufferSource (ScriptHost*, ProcessorWithExternalData*);
    ~ScriptDisplayBufferSource() override;

    juce::Identifier getObjectName() const override { return "DisplayBufferSource"; }
    bool objectExists() const override { return module != nullptr; }
    bool objectDeleted() const override { return module == nullptr; }

private:
    juce::var getDisplayBuffer (int index) const;

    const juce::WeakReference<ProcessorWithExternalData> module;
};
} // namespace vexa::ScriptingObjects
