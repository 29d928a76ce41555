#include "ui/panels/modules/ComplexDataEditorPanel.h"

#include "core/processors/synths/ModulatorSynthChain.h"
#include "data/ExternalDataHolder.h"
#include "ui/widgets/editors/ComplexDataEditors.h"

namespace vexa
{
namespace
{
plyx::ExternalDataHolder* findHolder (Processor* processor) { return dynamic_cast<plyx::ExternalDataHolder*> (processor); }
} // namespace

ComplexDataEditorPanel::ComplexDataEditorPanel (FloatingTile* parent, Kind panelKind) : PanelWithProcessorConnection (parent), kind (panelKind)
{
}

juce::Identifier ComplexDataEditorPanel::getProcessorTypeId() const
{
    return kind.processorTypeId != nullptr ? juce::Identifier (kind.processorTypeId) : PanelWithProcessorConnection::getProcessorTypeId();
}

juce::String ComplexDataEditorPanel::getIndexName (DataType type, int index)
{
    static const std::map<DataType, const char*> prefixes { { DataType::Table, "Table" },           { DataType::SliderPack, "SliderPack" },
                                                            { DataType::AudioFile, "AudioFile" },   { DataType::Filter, "Filter" },
                                                            { DataType::DisplayBuffer, "DisplayBuffer" },
                                                            { DataType::ConstantLookup, "ConstantLookup" } };
    const auto found = prefixes.find (type);
    return juce::String (found != prefixes.end() ? found->second : "") + juce::String (index + 1);
}

void ComplexDataEditorPanel::fillModuleList (juce::StringArray& ids)
{
    auto* root = getMainController() != nullptr ? getMainController()->getMainSynthChain() : nullptr;

    if (root == nullptr)
        return;

    for (const auto& id : ProcessorHelpers::getIdsOfProcessorsWithData (root, kind.dataType))
    {
        auto* processor = ProcessorHelpers::findProcessorWithId (root, id);

        if (kind.processorTypeId == nullptr || (processor != nullptr && processor->getType() == juce::Identifier (kind.processorTypeId)))
            ids.add (id);
    }
}

void ComplexDataEditorPanel::fillIndexList (juce::StringArray& names)
{
    if (auto* holder = findHolder (getCurrentProcessor()))
        for (int i = 0; i < holder->getNumDataObjects (kind.dataType); ++i)
            names.add (getIndexName (kind.dataType, i));
}

std::unique_ptr<juce::Component> ComplexDataEditorPanel::createContentComponent (int index)
{
    auto* holder = findHolder (getCurrentProcessor());
    const auto objectIndex = hasSubIndex() ? index : 0;

    if (holder == nullptr || ! juce::isPositiveAndBelow (objectIndex, holder->getNumDataObjects (kind.dataType)))
        return nullptr;

    auto editor = makeEditorComponent (holder->getComplexBaseType (kind.dataType, objectIndex));

    return editor;
}
} // namespace vexa
