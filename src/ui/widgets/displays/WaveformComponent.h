#pragma once

#include "data/WaveformBroadcaster.h"
#include "ui/widgets/displays/RingBufferComponentBase.h"

namespace vexa
{
/** Draws one of the shapes that a module publishes, from a copy of it. Its colours are those of RingBufferComponentBase. */
class WaveformComponent final : public RingBufferComponentBase, public juce::Component, private WaveformBroadcaster::Display
{
public:
    explicit WaveformComponent (WaveformBroadcaster*, int displayIndex = 0);
    ~WaveformComponent() override;

    void refresh() override;
    juce::Colour getColourFor (int colourId) override;

    void paint (juce::Graphics&) override;
    void resized() override { refresh(); }

    /** The outline last built, in the component's coordinates. */
    const juce::Path& getPath() const noexcept { return path; }

private:
    int getWaveformIndex() const override { return index; }
    void setWaveformTable (const WaveformBroadcaster::WaveformTable&) override;

    const juce::WeakReference<WaveformBroadcaster> broadcaster;
    const int index;
    std::vector<float> values;
    float normaliseFactor = 1.0f;
    juce::Path path;
};
} // namespace vexa
