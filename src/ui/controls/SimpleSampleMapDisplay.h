#pragma once

#include "data/audio/MultiChannelAudioBuffer.h"
#include "ui/widgets/editors/EditorBase.h"

namespace vexa
{
/** Draws the key and velocity rectangles of the samples that an audio slot holds as a sample set: keys from left to
    right, velocities from the bottom up. A double click empties the slot. Message thread.
*/
class SimpleSampleMapDisplay final : public ComplexDataUIBase::EditorBase,
                                     public juce::Component,
                                     private MultiChannelAudioBuffer::Listener
{
public:
    SimpleSampleMapDisplay();
    ~SimpleSampleMapDisplay() override;

    void setEditedObject (ComplexDataUIBase*) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Rebuilds the rectangles from the slot's current samples. */
    void rebuild();
    const juce::Path& getMapPath() const noexcept { return mapPath; }
    juce::Rectangle<float> getDrawingArea() const noexcept { return area; }

private:
    void bufferWasLoaded() override { rebuild(); }
    void bufferWasModified() override { rebuild(); }

    juce::WeakReference<MultiChannelAudioBuffer> buffer;
    juce::Rectangle<float> area;
    juce::Path mapPath;
};
} // namespace vexa
