/*
 * Builds the script reference to a MIDI processor: the constructor registers the inherited groups
 * of methods and adds a conversion to a player object.
 */
#include "scripting/objects/ScriptingMidiProcessor.h"

#include "modules/midi/MidiPlayer.h"
#include "scripting/objects/ScriptedMidiPlayer.h"

namespace vexa::ScriptingObjects
{
ScriptingMidiProcessor::ScriptingMidiProcessor (ScriptHost* owner, Processor* processor)
    : AssignableModuleReference (owner, processor, "Invalid MidiProcessor")
{
    addScriptParametersConstant();
    addAttributeConstants();
    addAttributeMethods();
    addStateMethods();
    addScriptControlMethods();

    // A module that is no MIDI player gives nothing.
    addMethod ("asMidiPlayer",
               [] (ScriptingMidiProcessor& r) -> juce::var
               {
                   // The cast also gives null for a null module. Each successful call creates a
                   // new player object for the same module.
                   auto* player = dynamic_cast<MidiPlayer*> (r.getModule());
                   return player != nullptr ? juce::var (new ScriptedMidiPlayer (r.getScriptHost(), player)) : juce::var();
               });
}
} // namespace vexa::ScriptingObjects
