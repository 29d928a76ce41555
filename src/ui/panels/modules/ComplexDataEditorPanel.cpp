/*
 * Finds data objects inside the module a panel is connected to and turns one of them into the
 * panel's content. The panel's kind steers each step: it filters the modules on offer, names their
 * objects and decides whether the index counts. The general panel asks the chosen object's data
 * for an editor, while the envelope panel builds its own graph around a ring buffer and colours it
 * from the panel. Both return null when the module or the object is missing, so there is no
 * content then.
 */
#include "ui/panels/modules/ComplexDataEditorPanel.h"

#include "core/processors/synths/ModulatorSynthChain.h"
#include "data/ExternalDataHolder.h"
#include "data/ring/SimpleRingBuffer.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/controls/OwnedLookAndFeel.h"
#include "ui/widgets/displays/AhdsrGraph.h"
#include "ui/widgets/editors/ComplexDataEditors.h"

namespace vexa
{
namespace
{
// Null for a null processor as well as for one that holds no data, so callers need a single check.
plyx::ExternalDataHolder* findHolder (Processor* processor) { return dynamic_cast<plyx::ExternalDataHolder*> (processor); }
} // namespace

ComplexDataEditorPanel::ComplexDataEditorPanel (FloatingTile* parent, Kind panelKind) : PanelWithProcessorConnection (parent), kind (panelKind)
{
}

juce::Identifier ComplexDataEditorPanel::getProcessorTypeId() const
{
    return kind.processorTypeId != nullptr ? juce::Identifier (kind.processorTypeId) : PanelWithProcessorConnection::getProcessorTypeId();
}

// The index counts from 0 and the name from 1: Table with index 0 gives "Table1". A type without a
// prefix gives the number alone.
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

        // Without a processor type the first test already accepts the id, so the lookup result
        // matters only to panels bound to one type.
        if (kind.processorTypeId == nullptr || (processor != nullptr && processor->getType() == juce::Identifier (kind.processorTypeId)))
            ids.add (id);
    }
}

void ComplexDataEditorPanel::fillIndexList (juce::StringArray& names)
{
    // Names are added in object order, so the name at position i belongs to data object i.
    if (auto* holder = findHolder (getCurrentProcessor()))
        for (int i = 0; i < holder->getNumDataObjects (kind.dataType); ++i)
            names.add (getIndexName (kind.dataType, i));
}

std::unique_ptr<juce::Component> ComplexDataEditorPanel::createContentComponent (int index)
{
    auto* holder = findHolder (getCurrentProcessor());
    // A panel bound to one module type has no sub-index, so whatever index arrives, it shows
    // object 0.
    const auto objectIndex = hasSubIndex() ? index : 0;

    // With two tables, indices 0 and 1 pass; -1 and 2 give null.
    if (holder == nullptr || ! juce::isPositiveAndBelow (objectIndex, holder->getNumDataObjects (kind.dataType)))
        return nullptr;

    auto editor = makeEditorComponent (holder->getComplexBaseType (kind.dataType, objectIndex));

    return editor;
}

//==============================================================================
namespace
{
/** Keeps the scripted look that it is given. */
struct PanelAhdsrGraph final : AhdsrGraph
{
    // As a member of the derived struct it is destroyed before the AhdsrGraph base, so the look
    // goes while the component still exists.
    OwnedLookAndFeel look { *this };
};
} // namespace

// Naming a processor type here also turns the sub-index off and limits the module list to that
// type.
AhdsrGraphPanel::AhdsrGraphPanel (FloatingTile* parent) : ComplexDataEditorPanel (parent, { typeId, DataType::DisplayBuffer, "AHDSR" })
{
    // All three are white and differ in alpha: 0x1a is about 10 %, 0x80 about 50 % and 0x0d about
    // 5 %.
    setDefaultPanelColour (PanelColour::itemColour1, juce::Colour (0x1affffff));
    setDefaultPanelColour (PanelColour::itemColour2, juce::Colour (0x80ffffff));
    setDefaultPanelColour (PanelColour::itemColour3, juce::Colour (0x0dffffff));
}

std::unique_ptr<juce::Component> AhdsrGraphPanel::createContentComponent (int)
{
    auto* holder = findHolder (getCurrentProcessor());
    // The count is checked before object 0 is fetched, and the cast gives null for a display
    // buffer of another class.
    auto* ring = holder != nullptr && holder->getNumDataObjects (DataType::DisplayBuffer) > 0
                     ? dynamic_cast<SimpleRingBuffer*> (holder->getComplexBaseType (DataType::DisplayBuffer, 0))
                     : nullptr;

    if (ring == nullptr)
        return nullptr;

    auto graph = std::make_unique<PanelAhdsrGraph>();
    graph->setEditedObject (ring);
    graph->setFlatStyle (true);

    const std::pair<int, PanelColour> colours[] = { { AhdsrGraph::backgroundColourId, PanelColour::bgColour },
                                                    { AhdsrGraph::fillColourId, PanelColour::itemColour1 },
                                                    { AhdsrGraph::lineColourId, PanelColour::itemColour2 },
                                                    { AhdsrGraph::outlineColourId, PanelColour::itemColour3 } };

    for (const auto& [id, colour] : colours)
        graph->setColour (id, findPanelColour (colour));

    // An opaque JUCE component must fill its whole area, because nothing behind it is painted; a
    // translucent background therefore has to clear the flag.
    graph->setOpaque (findPanelColour (PanelColour::bgColour).isOpaque());
    graph->look.reset (createScriptLookAndFeel (*getMainController()));
    return graph;
}
} // namespace vexa
