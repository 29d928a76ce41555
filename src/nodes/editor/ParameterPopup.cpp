/*
 * Shows the parameters of a network's root as a row of knobs and builds the row again when the
 * root's parameter tree reports a change. The network is held weakly, so the timer is what notices
 * that it has gone: it then drops the knobs and stops itself. An empty row is what makes paint
 * show its message.
 */
#include "nodes/editor/ParameterPopup.h"

#include "nodes/editor/EditorServices.h"
#include "nodes/editor/ParameterSlider.h"

namespace nodalis
{
ParameterPopup::ParameterPopup (DspNetwork* n) : SimpleTimer (findUpdater (n != nullptr ? n->getRootNode() : nullptr)), network (n)
{
    setName (n->getId() + " Parameters");
    rebuildSliders();

    if (auto* root = n->getRootNode())
        rootParameterListener.setCallback (root->getParameterTree(), vexa::valuetree::AsyncMode::Asynchronous,
                                           [this] (const juce::ValueTree&, bool) { rebuildSliders(); });
}

ParameterPopup::~ParameterPopup() { sliders.clear(); }

void ParameterPopup::rebuildSliders()
{
    sliders.clear();

    auto* n = network.get();
    auto* root = n != nullptr ? n->getRootNode() : nullptr;

    if (root == nullptr)
        return;

    for (int i = 0; i < root->getNumParameters(); ++i)
        addAndMakeVisible (sliders.add (new ParameterSlider (root, i)));

    // No knob or one still gives 256 pixels, three give 384. setSize calls resized only when the
    // size changes, so a rebuild with the same count needs the explicit call to place the new
    // knobs.
    setSize (std::max (sliders.size(), 2) * 128, 96);
    resized();
}

void ParameterPopup::resized()
{
    if (! sliders.isEmpty())
    {
        const auto height = getHeight() > 20 ? getHeight() - 20 : 0;
        auto remaining = std::max (0, getWidth());
        auto x = 0;

        for (auto* slider : sliders)
        {
            // Knobs that do not fit are cut: a width of 300 gives three knobs 128, 128 and 44
            // pixels.
            const auto w = std::min (remaining, 128);
            slider->setBounds (x, 10, w, height);
            x += w;
            remaining -= w;
        }
    }

    repaint();
}

void ParameterPopup::paint (juce::Graphics& g)
{
    if (! sliders.isEmpty())
        return;

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    g.setFont (juce::Font (14.0f));
    g.drawText ("No parameters available", getLocalBounds(), juce::Justification::centred, true);
}

void ParameterPopup::timerCallback()
{
    if (network.get() != nullptr)
    {
        for (auto* slider : sliders)
            slider->repaint();

        return;
    }

    sliders.clear();
    startOrStop (false);
    repaint();
}
} // namespace nodalis
