#include "nodes/editor/data/DataEditorRows.h"

#include "dsp/filters/FilterSubTypes.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/editor/data/DataSlotEditor.h"
#include "nodes/editor/nodes/ControlNodeEditors.h"
#include "nodes/editor/nodes/DynamicsNodeEditors.h"
#include "nodes/editor/nodes/EnvelopeDisplays.h"
#include "nodes/editor/nodes/MathNodeEditors.h"
#include "nodes/editor/nodes/SpecsNodeComponent.h"
#include "nodes/editor/nodes/VoiceManagerEditor.h"
#include "nodes/graph/node/InterpretedNode.h"

#include <mutex>

namespace nodalis
{
namespace
{
/** The slot's editor; a modulation source gets the strip that its output is dragged from below it. */
std::unique_ptr<juce::Component> createSlotEditor (NodeBase& node, vexa::PooledUIUpdater* updater)
{
    auto* wrapper = dynamic_cast<WrapperNode*> (&node);
    auto* slot = wrapper != nullptr ? wrapper->getDataSlot() : nullptr;

    if (slot == nullptr)
        return nullptr;

    const bool isSource = dynamic_cast<ModulationSourceNode*> (&node) != nullptr;
    return data::ui::pimpl::createDefaultSlotEditor (*slot, updater, isSource);
}

template <typename... SubTypes>
void addFilterRows()
{
    (NodeComponentTable::addRow ({ juce::String ("filters.") + SubTypes::id, {}, createSlotEditor, {} }), ...);
}
} // namespace

void registerDataEditors()
{
    static std::once_flag once;

    std::call_once (once,
                    []
                    {
                        for (const auto* path : { "core.table", "core.oscillator", "core.file_player", "core.recorder", "core.granulator", "core.peak",
                                                  "control.cable_table", "control.cable_pack", "control.pack_resizer", "control.sliderbank",
                                                  "control.file_analyser", "control.clone_pack", "math.table", "math.pack", "analyse.fft",
                                                  "analyse.oscilloscope", "analyse.goniometer", "filters.convolution", "jdsp.jlinkwitzriley" })
                            NodeComponentTable::addRow ({ path, {}, createSlotEditor, {} });

                        addFilterRows<vexa::SimpleOnePoleSubType, vexa::StateVariableFilterSubType, vexa::StateVariableEqSubType,
                                      vexa::StaticBiquadSubType, vexa::MoogFilterSubType, vexa::LadderSubType, vexa::LinkwitzRiley,
                                      vexa::PhaseAllpassSubType, vexa::RingmodFilterSubType>();

                        control::registerControlNodeEditors();
                        dynamics::registerDynamicsNodeEditors();
                        fx::registerFxNodeEditors();
                        math::registerMathNodeEditors();
                        analyse::registerSpecNodeComponent();
                        envelope::registerVoiceManagerEditor();
                        envelope::dynamic::registerEnvelopeDisplays();
                    });
}
} // namespace nodalis
