/*
 * Creates the objects that a modulator's script sees, and points Message and Synth at the event
 * being handled. registerApiClasses() has to come first, since beginEvent() refuses events until
 * then. After a true result the caller runs its callback and then calls endEvent(), which uses
 * both objects without a check.
 */
#include "scripting/processors/ScriptModulatorObjects.h"

#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "data/VariantBuffer.h"
#include "scripting/api/Console.h"
#include "scripting/api/Engine.h"
#include "scripting/api/Message.h"
#include "scripting/api/ModulatorApi.h"
#include "scripting/api/Synth.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/language/VexaJavascriptEngine.h"

namespace vexa
{
// Defined here, not in the header, because the header only declares Message and Synth, and
// releasing the pointers needs the complete types.
ScriptModulatorObjects::ScriptModulatorObjects() = default;
ScriptModulatorObjects::~ScriptModulatorObjects() = default;

void ScriptModulatorObjects::registerApiClasses (VexaJavascriptEngine& engine, ScriptHost& host, Processor& module, Modulation& modulation,
                                                 bool withBufferFactory)
{
    // The cast gives null if the parent found is no ModulatorSynth, and Synth is then created
    // without an owner.
    auto* owner = dynamic_cast<ModulatorSynth*> (ProcessorHelpers::findParentProcessorInTree (&module, true));
    auto& controller = *module.getMainController();
    // A later registration replaces both objects, so events reach those of the latest one.
    message = new ScriptingApi::Message (&host, controller);
    synth = new ScriptingApi::Synth (&host, owner);
    synth->setMessage (message.get());

    if (auto* withContent = dynamic_cast<ProcessorWithScriptingContent*> (&module))
        engine.addNativeObject ("Content", withContent->getScriptingContent());

    engine.addApiClass (message);
    engine.addApiClass (new ScriptingApi::Engine (&host, controller));
    engine.addApiClass (new ScriptingApi::Console (&host));
    engine.addApiClass (new ScriptingApi::ModulatorApi (modulation));
    engine.addApiClass (synth);

    if (withBufferFactory)
        engine.addNativeObject ("Buffer", new VariantBuffer::Factory());
}

bool ScriptModulatorObjects::beginEvent (const VexaEvent& event) noexcept
{
    // Testing message is enough, as synth is set right after it.
    if (message == nullptr)
        return false;

    message->setCurrentEvent (event, true);
    synth->trackEvent (event);
    return true;
}

void ScriptModulatorObjects::endEvent() noexcept
{
    message->finishEvent();
    synth->eventFinished();
}
} // namespace vexa
