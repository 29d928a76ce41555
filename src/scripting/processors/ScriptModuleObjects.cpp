/*
 * Registers the script objects that a module's Kind asks for, and holds on to Message and Synth so
 * that events can be passed to them. Both exist only for kinds with a modulation; for the others
 * beginEvent() returns false and no event callback should follow. endEvent() belongs after a true
 * beginEvent() only, because it uses both pointers unchecked.
 */
#include "scripting/processors/ScriptModuleObjects.h"

#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "data/VariantBuffer.h"
#include "nodes/graph/modules/DspFactory.h"
#include "scripting/api/Console.h"
#include "scripting/api/Engine.h"
#include "scripting/api/FileSystem.h"
#include "scripting/api/Message.h"
#include "scripting/api/ModulatorApi.h"
#include "scripting/api/Settings.h"
#include "scripting/api/Synth.h"
#include "scripting/api/Threads.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/language/VexaJavascriptEngine.h"

namespace vexa
{
// The constructor and destructor need the complete Message and Synth types, which the header only
// declares.
ScriptModuleObjects::ScriptModuleObjects() = default;
ScriptModuleObjects::~ScriptModuleObjects() = default;

void ScriptModuleObjects::registerApiClasses (VexaJavascriptEngine& engine, ScriptHost& host, Processor& module, Kind kind)
{
    auto& controller = *module.getMainController();

    if (auto* withContent = dynamic_cast<ProcessorWithScriptingContent*> (&module))
        engine.addNativeObject ("Content", withContent->getScriptingContent());

    // Message and Synth are created together, but Synth is registered further down to keep the
    // order that scripts find.
    if (kind.modulation != nullptr)
    {
        auto* owner = dynamic_cast<ModulatorSynth*> (ProcessorHelpers::findParentProcessorInTree (&module, true));
        message = new ScriptingApi::Message (&host, controller);
        synth = new ScriptingApi::Synth (&host, owner);
        synth->setMessage (message.get());
        engine.addApiClass (message);
    }

    engine.addApiClass (new ScriptingApi::Engine (&host, controller));
    engine.addApiClass (new ScriptingApi::Console (&host));

    // The kind is tested again at each place because the groups interleave. An envelope modulator
    // with content gets Content, Message, Engine, Console, ModulatorApi, Settings, FileSystem,
    // Threads, Synth, LibraryLoader and Buffer, in that order.
    if (kind.modulation != nullptr)
        engine.addApiClass (new ScriptingApi::ModulatorApi (*kind.modulation));

    if (kind.withFilesAndThreads)
    {
        engine.addApiClass (new ScriptingApi::Settings (&host, controller));
        engine.addApiClass (new ScriptingApi::FileSystem (&host, controller));
        engine.addApiClass (new ScriptingApi::Threads (&host, controller));
    }

    if (kind.modulation != nullptr)
        engine.addApiClass (synth);

    if (kind.withLibrariesAndBuffer)
    {
        engine.addApiClass (new DspFactory::LibraryLoader (&module));
        engine.addNativeObject ("Buffer", new VariantBuffer::Factory());
    }
}

bool ScriptModuleObjects::beginEvent (const VexaEvent& event, bool countKeys) noexcept
{
    if (message == nullptr || synth == nullptr)
        return false;

    // The script may change its copy of the event; no other module sees that.
    message->setCurrentEvent (event, true, false);

    // With countKeys false the event is still current for Message, but Synth does not hear of it.
    if (countKeys)
        synth->trackEvent (event);

    return true;
}

void ScriptModuleObjects::endEvent() noexcept
{
    message->finishEvent();
    synth->eventFinished();
}
} // namespace vexa
