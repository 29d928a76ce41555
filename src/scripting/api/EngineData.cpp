/*
 * Registers the engine methods that hand scripts references to tables, slider packs, audio files
 * and display buffers, along with two helper objects. A reference is made either from an index
 * alone or from a module found by its ID, which then serves as the holder of the data. The lookup
 * by module goes through module, type and index in that order, and each failure ends it with a
 * void result.
 */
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

// One body for the four reference classes registered below. It names no holder, unlike
// getComplexDataReference, which passes the module on.
template <typename Reference>
Reference* createAndRegister (Engine& engine, int index)
{
    return new Reference (engine.getScriptHost(), index);
}

/** The names are matched exactly. A filter's coefficients have no reference class, so they give void. */
juce::var getComplexDataReference (Engine& engine, const juce::String& typeName, const juce::String& moduleId, int index)
{
    auto* module = ProcessorHelpers::findProcessorWithId (engine.controller.getMainSynthChain(), moduleId);
    // A cast of null gives null, so an unknown ID and a module that holds no such data both end in
    // the error below.
    auto* holder = dynamic_cast<plyx::ExternalDataHolder*> (module);

    if (holder == nullptr)
    {
        engine.reportSoftError ("Can't find module with ID " + moduleId);
        return {};
    }

    using Type = plyx::ExternalData::DataType;
    // FilterCoefficients is listed so that the name is recognised and does not raise the type
    // error.
    constexpr std::array<std::pair<const char*, Type>, 5> types { { { "Table", Type::Table },
                                                                    { "SliderPack", Type::SliderPack },
                                                                    { "AudioFile", Type::AudioFile },
                                                                    { "FilterCoefficients", Type::Filter },
                                                                    { "DisplayBuffer", Type::DisplayBuffer } } };
    const auto type = std::find_if (types.begin(), types.end(), [&] (const auto& entry) { return typeName == entry.first; });

    if (type == types.end())
    {
        engine.reportSoftError ("Illegal data type. Must be Table, SliderPack, AudioFile or DisplayBuffer");
        return {};
    }

    // Asked before a reference is made, so that an index without data gives void. This case is not
    // reported, unlike a wrong module or type name.
    if (holder->getComplexBaseType (type->second, index) == nullptr)
        return {};

    return createComplexDataReference (engine.getScriptHost(), type->second, index, holder);
}
} // namespace

void Engine::addDataMethods()
{
    addMethod<&createAndRegister<ScriptTableData>> ("createAndRegisterTableData");
    addMethod<&createAndRegister<ScriptSliderPackData>> ("createAndRegisterSliderPackData");
    addMethod<&createAndRegister<ScriptAudioFile>> ("createAndRegisterAudioFile");
    addMethod<&createAndRegister<ScriptRingBuffer>> ("createAndRegisterRingBuffer");
    addMethod<&getComplexDataReference> ("getComplexDataReference");
    // Neither this nor the message holder takes an index: each call makes a new object.
    addMethod ("getFilterModeList", [] (Engine& engine) { return new ScriptingEffect::FilterModeObject (engine.getScriptHost()); });
    addMethod ("createMessageHolder", [] (Engine& engine) { return new ScriptingMessageHolder (engine.getScriptHost()); });
}
} // namespace vexa::ScriptingApi
