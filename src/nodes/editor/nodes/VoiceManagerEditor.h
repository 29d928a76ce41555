#pragma once

#include "nodes/editor/NodalisExtraComponent.h"
#include "nodes/runtime/VexaDspBase.h"
#include "ui/style/PathFactory.h"
#include "ui/widgets/controls/VexaShapeButton.h"

namespace nodalis::envelope
{
class voice_manager_base;

/** The button "panic" of a node that ends voices: it asks the module that hosts the network to end every voice. */
class voice_manager_editor : public NodalisExtraComponent<mothernode>, private juce::Button::Listener
{
public:
    /** One icon, whatever the name. */
    struct Factory : vexa::PathFactory
    {
        juce::Path createPath (const juce::String&) const override;
    };

    voice_manager_editor (voice_manager_base*, vexa::PooledUIUpdater*);

    juce::Button& getPanicButton() noexcept { return panicButton; }

    /** Nothing before the node is prepared, or while nobody ends the voices. */
    void sendPanic();

    void resized() override;

private:
    void buttonClicked (juce::Button*) override { sendPanic(); }

    Factory factory;
    vexa::VexaShapeButton panicButton;
};

void registerVoiceManagerEditor();
} // namespace nodalis::envelope
