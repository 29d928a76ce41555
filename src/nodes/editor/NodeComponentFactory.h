#pragma once

#include "ui/style/PathFactory.h"

namespace nodalis
{
/** The icons of node headers, overlays and the node search: the power, delete, parameter and freeze buttons, one icon
    for each container type, and the clone, MIDI and copy markers. Names are matched in sanitised form, so
    "Oversample(4x)" finds "oversample4x"; a name starting with "fix" gives the fixed-block icon, one containing "frame"
    the frame icon.
*/
class NodeComponentFactory final : public vexa::PathFactory
{
public:
    NodeComponentFactory();

    juce::String getId() const override { return "Nodalis"; }
    juce::Path createPath (const juce::String& name) const override;
    juce::Array<Description> getDescriptions() const override;
};

/** The icons of the canvas and its toolbar: every button and marker of the editor draws one of them, where an empty
    path would leave it a blank square.
*/
class DspNetworkPathFactory final : public vexa::IconPathFactory
{
public:
    DspNetworkPathFactory();
};
} // namespace nodalis
