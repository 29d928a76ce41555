#pragma once

#include "base/async/PooledUIUpdater.h"
#include "base/valuetree/Listeners.h"
#include "nodes/graph/network/DspNetwork.h"

namespace nodalis
{
class ParameterSlider;

/** A knob for each parameter of a network's root, which follows the root's parameters. "No parameters available"
    when it has none, or once the network has gone.
*/
class ParameterPopup final : public juce::Component, public vexa::PooledUIUpdater::SimpleTimer
{
public:
    explicit ParameterPopup (DspNetwork*);
    ~ParameterPopup() override;

    void rebuildSliders();
    void timerCallback() override;
    void resized() override;
    void paint (juce::Graphics&) override;

    const juce::OwnedArray<ParameterSlider>& getSliders() const noexcept { return sliders; }

private:
    juce::OwnedArray<ParameterSlider> sliders;
    juce::WeakReference<DspNetwork> network;
    vexa::valuetree::ChildListener rootParameterListener;
};
} // namespace nodalis
