#pragma once

#include "base/events/VexaEvent.h"
#include "scripting/language/objects/ScriptingObject.h"

namespace vexa::ScriptingObjects
{
/** A copy of one event that a script keeps, edits and hands on. Used by the thread of the script that holds it. */
class ScriptingMessageHolder final : public ConstScriptingObject
{
public:
    explicit ScriptingMessageHolder (ScriptHost*, const VexaEvent& = {});

    juce::Identifier getObjectName() const override { return "MessageHolder"; }
    juce::String describeValue() const override { return dump(); }

    const VexaEvent& getMessageCopy() const noexcept { return event; }
    void setMessage (const VexaEvent& newEvent) noexcept { event = newEvent; }

    /** "Type: NoteOn, Channel: 1, ..." with a separator after each piece, the last one too. */
    juce::String dump() const;

private:
    void addSetters();
    void addGetters();

    template <auto getter>
    int get() const noexcept
    {
        return (int) (event.*getter)();
    }

    /** The value goes in as the event stores it: cut to its field, or limited where the event limits it. */
    template <auto setter>
    void set (int value) noexcept
    {
        (event.*setter) (value);
    }

    void setControllerNumber (int) noexcept;
    void setControllerValue (int) noexcept;
    void setType (int) noexcept;

    VexaEvent event;
};
} // namespace vexa::ScriptingObjects
