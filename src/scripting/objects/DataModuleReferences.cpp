/*
 * Gives scripts handles to modules that hold audio files, tables or slider packs. Each constructor
 * registers its methods by name; a method either returns a data reference made by referToSlot or
 * works on the data directly through withFile or withTable. These helpers look up the module's
 * data holder anew on each call, so no pointer to the data is kept here. If the module or the data
 * isn't there, a setter does nothing and a getter gives the empty value of its type.
 */
#include "scripting/objects/DataModuleReferences.h"

#include "data/Table.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "scripting/objects/ComplexDataReferences.h"

namespace vexa::ScriptingObjects
{
namespace
{
using Holder = plyx::ExternalDataHolder;

template <typename DataReference>
juce::var referToSlot (ModuleReference& reference, int index)
{
    auto* holder = reference.getModule<Holder>();
    // The holder has to be checked first: a data reference made without one would refer to a slot
    // of the script processor itself instead of the module's. The index is passed on unchecked.
    return holder != nullptr ? juce::var (new DataReference (reference.getScriptHost(), index, holder)) : juce::var();
}

/** What the function gives for the module's first audio file, or the empty value of that type. */
template <typename Function>
auto withFile (const ModuleReference& reference, Function&& function)
{
    auto* holder = reference.getModule<Holder>();
    // The counted pointer keeps the file alive until the function has returned, even if the module
    // lets go of it meanwhile.
    const MultiChannelAudioBuffer::Ptr file (holder != nullptr ? holder->getAudioFile (0) : nullptr);
    // The empty value is built from the function's own return type, so this line also serves
    // functions that return nothing, where it is just void().
    return file != nullptr ? function (*file) : decltype (function (*file))();
}

template <typename Function>
auto withTable (const ModuleReference& reference, int index, Function&& function)
{
    auto* holder = reference.getModule<Holder>();
    const Table::Ptr table (holder != nullptr ? holder->getTable (index) : nullptr);
    return table != nullptr ? function (*table) : decltype (function (*table))();
}
} // namespace

ScriptingAudioSampleProcessor::ScriptingAudioSampleProcessor (ScriptHost* owner, Processor* processor)
    : ModuleReference (owner, processor, "Invalid Processor")
{
    using Self = ModuleReference;

    addAttributeConstants();
    addAttributeMethods (juce::sendNotificationSync);
    addMethod<&referToSlot<ScriptAudioFile>> ("getAudioFile");

    // The inner lambda can take the name by reference because withFile calls it before returning.
    addMethod ("setFile", [] (Self& r, const juce::String& name) { withFile (r, [&] (auto& file) { file.fromBase64String (name); }); });
    addMethod ("getFilename", [] (Self& r) { return withFile (r, [] (auto& file) { return file.toBase64String(); }); });
    addMethod ("getSampleStart", [] (Self& r) { return withFile (r, [] (auto& file) { return file.getCurrentRange().getStart(); }); });
    addMethod ("getSampleLength", [] (Self& r) { return withFile (r, [] (auto& file) { return file.getCurrentRange().getLength(); }); });

    addMethod ("setSampleRange",
               [] (Self& r, int start, int end) {
                   // An end before the start gives an empty range at the start, not a reversed
                   // one: 500 and 200 become 500 to 500.
                   withFile (r, [&] (auto& file) { file.setRange ({ start, std::max (start, end) }); });
               });
}

ScriptingTableProcessor::ScriptingTableProcessor (ScriptHost* owner, Processor* processor)
    : ModuleReference (owner, processor, "Invalid Processor")
{
    using Self = ModuleReference;

    addAttributeConstants();
    addMethod<&referToSlot<ScriptTableData>> ("getTable");

    addMethod ("reset", [] (Self& r, int index) { withTable (r, index, [] (Table& table) { table.reset(); }); });
    addMethod ("exportAsBase64",
               [] (Self& r, int index) { return withTable (r, index, [] (Table& table) { return table.exportPoints(); }); });

    addMethod ("addTablePoint",
               [] (Self& r, int index, float x, float y) { withTable (r, index, [&] (Table& table) { table.addTablePoint (x, y); }); });

    addMethod ("setTablePoint", [] (Self& r, int index, int point, float x, float y, float curve)
               { withTable (r, index, [&] (Table& table) { table.setTablePoint (point, x, y, curve); }); });

    addMethod ("restoreFromBase64", [] (Self& r, int index, const juce::String& text)
               { withTable (r, index, [&] (Table& table) { table.restorePoints (text); }); });
}

ScriptSliderPackProcessor::ScriptSliderPackProcessor (ScriptHost* owner, Processor* processor) : ModuleReference (owner, processor)
{
    addMethod<&referToSlot<ScriptSliderPackData>> ("getSliderPack");
}
} // namespace vexa::ScriptingObjects
