/*
 * Shows what a specs node was prepared with as a dark panel of text below the node's header. Each
 * paint builds the text anew through createText, so nothing is cached here and the repaint on the
 * pooled timer is enough to keep it current. The row added at the end makes this box for
 * "analyse.specs" nodes and takes its size from the node's own bounds.
 */
#include "nodes/editor/nodes/SpecsNodeComponent.h"

#include "nodes/editor/EditorServices.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/runtime/voices/PolyHandler.h"
#include "ui/style/Fonts.h"
#include "ui/style/look_and_feel/NodalisComboBoxLookAndFeel.h"

#include <charconv>

namespace nodalis::analyse
{
SpecNode::Comp::Comp (DspNetworkGraph& graph, NodeBase* n) : NodeComponent (graph, n), SimpleTimer (findUpdater (n)) {}

juce::String SpecNode::Comp::formatValue (float value)
{
    // Infinity and NaN leave first: to_chars would write them as "inf" or "nan", and the step
    // below would append ".0" to that.
    if (! std::isfinite (value))
        return juce::String (value) + "f";

    // The shortest text that reads back as the same float.
    char text[32] {};
    // to_chars writes no terminating zero, so the string is cut at the end that it returns.
    const auto end = std::to_chars (std::begin (text), std::end (text) - 1, value).ptr;
    juce::String s (text, (size_t) (end - text));

    // A whole number such as 2 comes out as "2" and becomes "2.0f"; an exponent form such as
    // "1e+10" needs no point and keeps its digits.
    if (! s.containsAnyOf (".e"))
        s << ".0";

    return s + "f";
}

juce::AttributedString SpecNode::Comp::createText() const
{
    juce::AttributedString text;
    // A missing node, or one of another type, gives null and leaves the panel without text.
    auto* spec = dynamic_cast<SpecNode*> (getNode());

    if (spec == nullptr)
        return text;

    const auto labelFont = vexa::fonts::bold (14.0f), valueFont = vexa::fonts::monospace (14.0f);
    const auto add = [&] (const juce::String& label, const juce::String& value)
    {
        text.append (label, labelFont, juce::Colours::white.withAlpha (0.6f));
        text.append (value, valueFont, juce::Colours::white.withAlpha (0.9f));
    };

    const auto& specs = spec->getPreparedSpecs();
    const auto* handler = specs.polyHandler;
    const bool polyphonic = handler != nullptr && handler->isEnabled();

    add ("Channel Amount: ", juce::String (specs.numChannels) + "\n");
    add ("Samplerate: ", juce::String (juce::roundToInt (specs.sampleRate)) + " | ");
    add ("Block Size: ", juce::String (specs.blockSize) + "\n");
    add ("MIDI: ", spec->isReceivingMidi() ? "true | " : "false |");
    add ("Polyphony: ", polyphonic ? "true\n" : "false\n");

    // Without polyphony the line about voices is left out instead of showing zero.
    if (auto* counter = polyphonic ? handler->getVoiceResetter() : nullptr)
        add ("NumActiveVoices: ", juce::String (counter->getNumActiveVoices()) + "\n");

    // The node keeps its first 16 channels.
    juce::StringArray values;

    for (int c = 0; c < juce::jmin (specs.numChannels, SpecNode::maxNumChannels); ++c)
        values.add (formatValue (spec->getValue (c)));

    add ("Values: ", "[ " + values.joinIntoString (", ") + " ]\n");
    return text;
}

void SpecNode::Comp::paint (juce::Graphics& g)
{
    NodeComponent::paint (g);

    // In a box smaller than the header and margins, the panel's sides stop at zero rather than
    // turning negative.
    const auto h0 = juce::jmin (getHeight(), headerHeight);
    const juce::Rectangle<int> panel (10, h0 + 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight() - h0 - 20));

    vexa::NodalisComboBoxLookAndFeel::drawDarkBackground (g, panel.toFloat(), false);
    createText().draw (g, panel.reduced (10).toFloat());
}

void registerSpecNodeComponent()
{
    NodeComponentTable::addRow ({ "analyse.specs",
                                  [] (DspNetworkGraph& graph, NodeBase& node) -> std::unique_ptr<NodeComponent>
                                  { return std::make_unique<SpecNode::Comp> (graph, &node); },
                                  {},
                                  {},
                                  true,
                                  SpecNode::getBoundsAt ({}).getBottomRight() });
}
} // namespace nodalis::analyse
