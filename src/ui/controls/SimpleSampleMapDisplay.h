#pragma once

#include "data/audio/MultiChannelAudioBuffer.h"
#include "ui/widgets/MessageThreadCall.h"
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
    // A slot may be loaded on any thread, as a script's is; the rectangles are rebuilt where they are drawn.
    void bufferWasLoaded() override { rebuildOnMessageThread.call(); }
    void bufferWasModified() override { rebuildOnMessageThread.call(); }

    juce::WeakReference<MultiChannelAudioBuffer> buffer;
    juce::Rectangle<float> area;
    juce::Path mapPath;
    MessageThreadCall rebuildOnMessageThread { [this] { rebuild(); } };
};
} // namespace vexa
