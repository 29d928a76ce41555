#pragma once

#include "modules/sampler/XYZSampleMapProvider.h"
#include "ui/controls/SimpleSampleMapDisplay.h"
#include "ui/style/look_and_feel/NodalisComboBoxLookAndFeel.h"

namespace vexa
{
/** Shows the samples of an audio slot that holds a sample map, with a chooser of the maps in the current sample-map
    pool (that of the expansion in use, or the product's own). It works with the provider of the slot it is given.
*/
class XYZSampleMapProviderEditor final : public ComplexDataUIBase::EditorBase,
                                         public juce::Component,
                                         private juce::ComboBox::Listener,
                                         private MultiChannelAudioBuffer::Listener
{
public:
    XYZSampleMapProviderEditor();
    ~XYZSampleMapProviderEditor() override;

    void setEditedObject (ComplexDataUIBase*) override;

    /** Shows the slot's map in the chooser, unless the slot holds none. */
    void updateComboBoxItem();

    SimpleSampleMapDisplay& getMapDisplay() noexcept { return mapDisplay; }
    juce::ComboBox& getComboBox() noexcept { return comboBox; }

    void resized() override;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void bufferWasLoaded() override { updateComboBoxItem(); }
    void bufferWasModified() override { updateComboBoxItem(); }

    SimpleSampleMapDisplay mapDisplay;
    NodalisComboBoxLookAndFeel comboBoxLookAndFeel;
    juce::ComboBox comboBox;
    /** Held weakly: an editor keeps no provider alive that its slot has replaced, and leaves the slot alone then. */
    juce::WeakReference<MultiChannelAudioBuffer::XYZProviderBase> provider;
    juce::WeakReference<MultiChannelAudioBuffer> buffer;
};
} // namespace vexa
