/*
 * Sets the attributes of every module type, script modules included, the way the audio thread
 * would, and expects no allocation, no waiting and values that stay numbers. Each module is made
 * first, then given controls if it runs a user's script, and only then swept, because the controls
 * are what a script module's attributes act on. A second test follows one such change to its later
 * effect on the interface of a built-in processor.
 */
#include "modules/AudioThreadAttributes.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/content/ScriptComponent.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace vexa::test
{
namespace
{
/** The script modules and the built-in MIDI processors, among every other module type. */
struct ScriptAudioThreadAttributes : AudioThreadAttributes
{
    ScriptAudioThreadAttributes() { registerScriptProcessors (controller); }

    /** An interface of a knob, a button and a combo box, so that each script module has controls to set. */
    static void compileWithControls (Processor& module)
    {
        // Modules without a script of their own, the built-in MIDI processors among them, are left
        // as they are.
        auto* script = dynamic_cast<JavascriptProcessor*> (&module);

        if (script == nullptr)
            return;

        // The doubled backslashes leave "\n" for the script to read, so the box gets three items,
        // A, B and C.
        script->getSnippet (0)->replaceContent ("Content.addKnob (\"Knob\", 0, 0); Content.addButton (\"Button\", 0, 50);"
                                                "const var box = Content.addComboBox (\"Box\", 0, 100); box.set (\"items\", \"A\\nB\\nC\");");
        script->compileScript();
        EXPECT_EQ (script->getLastErrorMessage(), "") << module.getType().toString();
    }
};

TEST_F (ScriptAudioThreadAttributes, NeverAllocateOrWaitAndStayNumbers)
{
    auto modules = makeEveryModule();
    std::set<juce::String> scriptTypes;

    // The built-in MIDI processors are the MIDI factory's own family, beside the module types.
    for (const auto* type : { "LegatoWithRetrigger", "CCSwapper", "ReleaseTrigger", "CC2Note", "ChannelFilter", "ChannelSetter", "MidiMuter",
                              "Arpeggiator" })
        if (auto module = make (type))
            modules.push_back (std::move (module));

    for (auto& module : modules)
    {
        compileWithControls (*module);

        // Script modules match the first cast. The second also takes in built-in processors, which
        // have script controls but no script to compile.
        if (dynamic_cast<JavascriptProcessor*> (module.get()) != nullptr || dynamic_cast<ProcessorWithScriptingContent*> (module.get()) != nullptr)
            scriptTypes.insert (module->getType().toString());
    }

    // A type that could not be made was passed over above. It fails here by name, where the sweep
    // alone would pass without it.
    for (const auto* type : { "ScriptProcessor", "ScriptVoiceStartModulator", "ScriptTimeVariantModulator", "ScriptEnvelopeModulator",
                              "ScriptFX", "PolyScriptFX", "ScriptSynth", "LegatoWithRetrigger", "CCSwapper", "ReleaseTrigger", "CC2Note",
                              "ChannelFilter", "ChannelSetter", "MidiMuter", "Arpeggiator" })
    {
        EXPECT_EQ (scriptTypes.count (type), 1u) << type;
    }

    sweepAttributes (modules);
    EXPECT_TRUE (settle());
}

TEST_F (ScriptAudioThreadAttributes, ABuiltInProcessorActsOnAControlThatTheAudioThreadSetsSoonAfter)
{
    auto trigger = make ("ReleaseTrigger");
    // The cast is to a reference, so a module of the wrong kind throws here.
    auto& content = *dynamic_cast<ProcessorWithScriptingContent&> (*trigger).getScriptingContent();
    const auto isTimeVisible = [&] { return (bool) content.getComponentByName ("Time")->getScriptObjectProperty (ScriptComponent::visible); };

    // The audio thread only sets the value; "Time" is hidden some time later, so the test pumps
    // until it sees that. Hiding comes first, so that the second wait cannot succeed on the state
    // the control started with.
    setOnAudioThread (*trigger, "TimeAttenuate", 0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return ! isTimeVisible(); }));
    setOnAudioThread (*trigger, "TimeAttenuate", 1.0f);
    EXPECT_TRUE (pumpUntil (isTimeVisible));
    EXPECT_TRUE (settle());
}
} // namespace
} // namespace vexa::test
