#include "core/controller/MainController.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "scripting/api/Engine.h"
#include "scripting/objects/ComplexDataReferences.h"
#include "scripting/objects/EffectReferences.h"
#include "scripting/objects/ScriptingMessageHolder.h"

namespace vexa::ScriptingApi
{
namespace
{
using namespace ScriptingObjects;

template <typename Reference>
Reference* createAndRegister (Engine& engine, int index)
{
    return new Reference (engine.getScriptHost(), index);
}

juce::var getComplexDataReference (Engine& engine, const juce::Identifier& typeName, const juce::String& moduleId, int index)
{
    const auto type = plyx::ExternalData::getDataTypeFromId (typeName);
    auto* module = ProcessorHelpers::findProcessorWithId (engine.controller.getMainSynthChain(), moduleId);
    auto* holder = dynamic_cast<plyx::ExternalDataHolder*> (module);

    if (holder == nullptr || holder->getComplexBaseType (type, index) == nullptr)
        return {};

    return createComplexDataReference (engine.getScriptHost(), type, index, holder);
}
} // namespace

void Engine::addDataMethods()
{
    addMethod<&createAndRegister<ScriptTableData>> ("createAndRegisterTableData");
    addMethod<&createAndRegister<ScriptSliderPackData>> ("createAndRegisterSliderPackData");
    addMethod<&createAndRegister<ScriptAudioFile>> ("createAndRegisterAudioFile");
    addMethod<&createAndRegister<ScriptRingBuffer>> ("createAndRegisterRingBuffer");
    addMethod<&getComplexDataReference> ("getComplexDataReference");
    addMethod ("getFilterModeList", [] (Engine& engine) { return new ScriptingEffect::FilterModeObject (engine.getScriptHost()); });
    addMethod ("createMessageHolder", [] (Engine& engine) { return new ScriptingMessageHolder (engine.getScriptHost()); });
}
} // namespace vexa::ScriptingApi
