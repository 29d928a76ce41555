/*
 * Stores a panel's sampler id and sample list, and lays out its columns side by side.
 * fromDynamicObject() and toDynamicObject() pass the two values through unchanged, after the base
 * class has handled its own properties.
 */
#include "scripting/rendering/SampleMapBrowser.h"

#include "core/controller/MainController.h"
#include "scripting/rendering/ScriptContentComponent.h"
#include "ui/tiles/PanelRegistry.h"

namespace vexa
{
SampleMapBrowser::SampleMapBrowser (FloatingTile* parent) : FloatingTileContent (parent)
{
    // These names are registered in the order of the Property enum, whose values the loading and
    // storing below use as keys.
    registerProperty ("SamplerId", juce::String());
    registerProperty ("SampleList", juce::Array<juce::var>());
    setDefaultPanelColour (PanelColour::bgColour, juce::Colour (0xf7000000));
    setDefaultPanelColour (PanelColour::itemColour1, juce::Colour (0xff90ffb1));
}

juce::var SampleMapBrowser::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();
    storePropertyInObject (object, samplerIdProperty, samplerId);
    storePropertyInObject (object, sampleListProperty, sampleList);
    return object;
}

void SampleMapBrowser::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    // Kept only to be stored again, so that a layout keeps what it was given.
    samplerId = getPropertyWithDefault (object, samplerIdProperty).toString();
    sampleList = getPropertyWithDefault (object, sampleListProperty);
}

void SampleMapBrowser::parentHierarchyChanged()
{
    // JUCE calls this when the panel or one of its parents is moved to another parent, so the
    // processor is found even though the panel is constructed before it sits in an interface.
    if (auto* content = findParentComponentOfClass<ScriptContentComponent>())
        scriptProcessor = content->getProcessor();
}

void SampleMapBrowser::paint (juce::Graphics& g) { g.fillAll (findPanelColour (PanelColour::bgColour)); }

void SampleMapBrowser::resized()
{
    // Also keeps the division below from dividing by zero.
    if (columns.isEmpty())
        return;

    // With 3 columns in 300 pixels each gets a slot of 100: they start at 3, 103 and 203 and are
    // 94 wide, which leaves 6 between neighbours. A remainder of the division stays free at the
    // right, and a slot narrower than 6 gives a width of 0.
    const auto width = getWidth() / columns.size();

    for (int i = 0; i < columns.size(); ++i)
        columns[i]->setBounds (3 + i * width, 3, std::max (0, width - 6), std::max (0, getHeight() - 6));
}

void registerSampleMapBrowser (MainController& controller)
{
    controller.getService<PanelRegistry>().add<SampleMapBrowser> (SampleMapBrowser::typeId);
}
} // namespace vexa
