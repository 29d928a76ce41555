/*
 * Puts a single panic button on a voice manager node and turns a click into a voice reset. The
 * click reaches sendPanic, which goes from the edited object to its poly handler and on to that
 * handler's voice resetter. The row at the end makes the editor for "envelope.voice_manager"
 * nodes.
 */
#include "nodes/editor/nodes/VoiceManagerEditor.h"

#include "nodes/editor/NodeComponentTable.h"
#include "nodes/graph/node/NodeBase.h"
#include "nodes/library/envelope/VoiceManager.h"
#include "ui/style/Icons.h"

namespace nodalis::envelope
{
juce::Path voice_manager_editor::Factory::createPath (const juce::String&) const { return vexa::createIcon ("voice-manager"); }

// factory is declared before panicButton, so it is already built when the button's constructor
// receives it.
voice_manager_editor::voice_manager_editor (voice_manager_base* object, vexa::PooledUIUpdater* updater)
    : NodalisExtraComponent (object, updater), panicButton ("panic", this, factory)
{
    panicButton.setTooltip ("Send a reset message for all active voices");
    addAndMakeVisible (panicButton);
    setSize (256, 40);
}

void voice_manager_editor::sendPanic()
{
    auto* object = dynamic_cast<voice_manager_base*> (getObject());
    auto* handler = object != nullptr ? object->getPolyHandler() : nullptr;

    // A null object, handler or resetter ends the chain, and the click then does nothing.
    if (auto* resetter = handler != nullptr ? handler->getVoiceResetter() : nullptr)
        resetter->onVoiceReset (true, plyx::Types::PolyHandler::allVoices);
}

void voice_manager_editor::resized() { panicButton.setBounds (getLocalBounds().withSizeKeepingCentre (28, 28)); }

void registerVoiceManagerEditor()
{
    NodeComponentTable::addRow ({ "envelope.voice_manager",
                                  {},
                                  [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  {
                                      // The cast is unchecked: it relies on the row's name being
                                      // used for nodes whose object is a voice_manager.
                                      auto* object = static_cast<voice_manager*> (node.getObjectPtr());
                                      return std::make_unique<voice_manager_editor> (object, updater);
                                  },
                                  {} });
}
} // namespace nodalis::envelope
