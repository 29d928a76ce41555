/*
 * Fills three text panels and keeps them in line with their tile settings. Each registers its
 * defaults in the constructor and overrides fromDynamicObject(), which calls the base class first
 * and then passes the results on to a child component. The performance panel also polls the
 * controller on a timer, and the note writes its text back through toDynamicObject().
 */
#include "ui/panels/info/InfoPanels.h"

#include "core/controller/MainController.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "pools/PoolCollection.h"
#include "pools/expansions/Expansion.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa
{
// These defaults belong to the panel; the bar receives its colours in fromDynamicObject().
TooltipPanel::TooltipPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    setDefaultPanelColour (PanelColour::bgColour, juce::Colour (0xff383838));
    setDefaultPanelColour (PanelColour::textColour, juce::Colour (0xccffffff));
    setDefaultPanelColour (PanelColour::itemColour1, juce::Colour (0x33ffffff));
    addAndMakeVisible (bar);
}

void TooltipPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);
    // The bar has colour ids of its own, so the panel's three colours are mapped onto them one by
    // one.
    bar.setColour (TooltipBar::backgroundColourId, findPanelColour (PanelColour::bgColour));
    bar.setColour (TooltipBar::iconColourId, findPanelColour (PanelColour::itemColour1));
    bar.setColour (TooltipBar::textColourId, findPanelColour (PanelColour::textColour));
    bar.setFont (getFont());
    bar.repaint();
}

//==============================================================================
PerformanceLabelPanel::PerformanceLabelPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    setDefaultPanelColour (PanelColour::bgColour, juce::Colours::transparentBlack);
    setDefaultPanelColour (PanelColour::textColour, juce::Colours::white);
    addAndMakeVisible (label);
    label.setEditable (false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setFont (juce::Font (14.0f));
    // Every 200 ms the timer callback replaces the label's text with createText().
    startTimer (200);
}

void PerformanceLabelPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);
    label.setColour (juce::Label::textColourId, findPanelColour (PanelColour::textColour));
    label.setFont (getFont());
}

// Memory is the sum over the main sound pool and those of the expansions; a pool that does not
// exist adds nothing. 157286400 bytes at 12.7 percent load with 8 voices read "CPU: 12%, RAM:
// 150.0MB , Voices: 8", as the load is cut to a whole number. Without a controller the text is
// empty.
juce::String PerformanceLabelPanel::createText() const
{
    auto* controller = getMainController();

    if (controller == nullptr)
        return {};

    auto bytes = (double) 0;

    if (auto* sounds = controller->getPools().findSoundPool())
        bytes += (double) sounds->getMemoryUsage();

    for (auto* expansion : controller->getExpansionHandler().getExpansions())
        if (auto* sounds = expansion->getPools().findSoundPool())
            bytes += (double) sounds->getMemoryUsage();

    return "CPU: " + juce::String ((int) controller->getCpuUsage()) + "%, RAM: " + juce::String (bytes / 1024.0 / 1024.0, 1)
           + "MB , Voices: " + juce::String (controller->getMainSynthChain()->getNumActiveVoices());
}

//==============================================================================
Note::Note (FloatingTile* parent) : FloatingTileContent (parent)
{
    // The first property after the base class's, which is why loading and saving use
    // numBaseProperties as its index.
    registerProperty ("Text", "");

    addAndMakeVisible (editor);
    editor.setFont (juce::Font (14.0f));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xccffffff));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x80ffffff));
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff90ffb1));
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    editor.setReturnKeyStartsNewLine (true);
    // Multi-line with word wrap.
    editor.setMultiLine (true, true);
    editor.setLookAndFeel (&lookAndFeel);
    editor.addListener (this);
}

// The editor must let go of the look before the look is destroyed.
Note::~Note() { editor.setLookAndFeel (nullptr); }

void Note::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);
    editor.setText (getPropertyWithDefault (object, numBaseProperties).toString(), true);
}

juce::var Note::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();

    // An empty note adds no entry of its own; loading then falls back to the registered default.
    if (editor.getText().isNotEmpty())
        storePropertyInObject (object, numBaseProperties, editor.getText());

    return object;
}
} // namespace vexa
