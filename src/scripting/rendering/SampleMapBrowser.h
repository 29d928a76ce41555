#pragma once

#include "core/processors/Processor.h"
#include "ui/tiles/FloatingTileContent.h"

namespace vexa
{
/** A panel of sample-map columns, side by side, for the interface it is placed in. It keeps the sampler id and the
    sample list that its description holds, and lists nothing of its own: what it would list, and how a choice would
    reach a sampler, is not settled.
*/
class SampleMapBrowser final : public FloatingTileContent, public juce::Component
{
public:
    static constexpr auto typeId = "SampleMapBrowser";

    enum Property
    {
        samplerIdProperty = numBaseProperties,
        sampleListProperty
    };

    explicit SampleMapBrowser (FloatingTile* parent);

    juce::Identifier getPanelTypeId() const override { return typeId; }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var&) override;

    /** The script processor of the interface that holds the panel, or null. */
    Processor* getScriptProcessor() const noexcept { return scriptProcessor.get(); }
    int getNumColumns() const noexcept { return columns.size(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

private:
    juce::WeakReference<Processor> scriptProcessor;
    juce::OwnedArray<juce::Component> columns;
    juce::String samplerId;
    juce::var sampleList { juce::Array<juce::var>() };
};

/** Lets the controller's floating tiles make that panel. */
void registerSampleMapBrowser (MainController&);
} // namespace vexa
