/*
 * Shows two kinds of envelope node, each with drag handles for the value output (0) and the gate
 * output (1). envelope_display_base holds what both displays need: the handles, the last output
 * values and the ring buffer behind the slot. ahdsr_display puts the slot's data editor beside the
 * handles, while env_display copies the ring and draws it itself, with a vertical marker at the
 * envelope's present value. The registered factories use findParts to get the output list and the
 * slot out of a node before they build the display.
 */
#include "nodes/editor/nodes/EnvelopeDisplays.h"

#include "data/ring/SimpleRingBuffer.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/library/envelope/Ahdsr.h"
#include "nodes/library/envelope/SimpleAr.h"
#include "ui/style/Fonts.h"

namespace nodalis::envelope::dynamic
{
envelope_display_base::envelope_display_base (parameter::dynamic_list* outputs, data::dynamic::displaybuffer* s,
                                              vexa::PooledUIUpdater* updater)
    : NodalisExtraComponent (outputs, updater), slot (s), valueHandle (outputs, 0), gateHandle (outputs, 1)
{
    for (auto* handle : { &valueHandle, &gateHandle })
    {
        handle->setTextFunction ([] (int index) { return juce::String (index == 0 ? "CV" : "GT"); });
        addAndMakeVisible (*handle);
    }
}

// Falls back to 0 once the list is gone, a value for which buildPath draws no marker.
double envelope_display_base::getOutputValue (int index) const
{
    auto* outputs = getObject();
    return outputs != nullptr ? outputs->getLastValue (index) : 0.0;
}

// Null for a lost slot and also for data of another type than SimpleRingBuffer, so callers have to
// check.
vexa::SimpleRingBuffer* envelope_display_base::getRingBuffer() const
{
    auto* s = slot.get();
    return s != nullptr ? dynamic_cast<vexa::SimpleRingBuffer*> (s->getCurrentlyUsedData()) : nullptr;
}

//==============================================================================
ahdsr_display::DisplayType::DisplayType (vexa::PooledUIUpdater* updater, data::dynamic::displaybuffer* s) : editorT (updater, s) {}

void ahdsr_display::DisplayType::resized()
{
    const auto w = getWidth(), h = getHeight();
    getSlotButton().setBounds (juce::Rectangle<int> (w - juce::jmin (w, 28), h - juce::jmin (h, 28), juce::jmin (w, 28), juce::jmin (h, 28)).reduced (3));

    if (auto* graph = getDataEditor())
        graph->setBounds (0, 0, w - juce::jmin (w, 28), h);

    rebuildOutline();
}

void ahdsr_display::DisplayType::paintOverChildren (juce::Graphics& g)
{
    auto* s = getObject();
    auto* graph = getDataEditor();

    // A slot index of -1 leaves the panel without label or outline; otherwise the label counts
    // from one, so index 0 reads #1.
    if (s == nullptr || s->getIndex() == -1 || graph == nullptr)
        return;

    g.setColour (juce::Colour (0xe6ffffff));
    g.setFont (vexa::fonts::bold (14.0f));
    g.fillPath (getOutline());
    g.drawText ("#" + juce::String (s->getIndex() + 1), graph->getBounds().reduced (5), juce::Justification::topRight, true);
}

ahdsr_display::ahdsr_display (parameter::dynamic_list* outputs, data::dynamic::displaybuffer* s, vexa::PooledUIUpdater* updater)
    : envelope_display_base (outputs, s, updater), display (updater, s)
{
    addAndMakeVisible (display);
    setSize (200, 100);
}

void ahdsr_display::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto m = juce::jmin (w, 100), a = h - juce::jmin (h, 10);
    display.setBounds (0, 0, w - m - juce::jmin (w - m, 10), a);
    valueHandle.setBounds (w - m, 0, m, juce::jmin (a, 32));
    // The gate handle gets what is left under the value handle, up to 32, and ends at a. At 200 x
    // 100, a = 90, so c = 32 and it starts at 58; with a = 50 only 18 remain and it starts at 32,
    // without overlap.
    const auto c = juce::jmin (a - juce::jmin (a, 32), 32);
    gateHandle.setBounds (w - m, a - c, m, c);
}

//==============================================================================
env_display::visualiser::visualiser (env_display& p, vexa::PooledUIUpdater* updater) : simple_visualiser (nullptr, updater), parent (p) {}

// first and last bracket the points within 0.01 of v. For e = 0, 0.5, 1, 0.5, 0 and v = 0.5 they
// are 1 and 3: d above 0.5 puts the marker on the rising side at 1, otherwise it goes to 3.
void env_display::visualiser::buildPath (juce::Path& path, const std::vector<float>& e, double v, double d)
{
    path.startNewSubPath (0.0f, 1.0f);
    int first = -1, last = 0;

    for (size_t i = 0; i < e.size(); ++i)
    {
        path.lineTo ((float) i, 1.0f - e[i]);

        if (std::abs (e[i] - v) < 0.01)
        {
            if (first == -1)
                first = (int) i;

            last = (int) i;
        }

        // At the sustain peak the marker follows the rise.
        if (v > 0.999 && i > 0 && e[i] > e[i - 1])
            first = last = (int) i;
    }

    // last is still 0 when nothing matched, or only the first point did, and then no marker is
    // drawn.
    if (v > 0.0 && last != 0)
    {
        const auto x = (float) (d > 0.5 && first != -1 ? first : last);
        path.startNewSubPath (x, (float) (1.0 - v));
        path.lineTo (x, 1.0f);
    }
}

void env_display::visualiser::rebuildPath (juce::Path& path)
{
    auto* buffer = parent.getRingBuffer();

    if (parent.getObject() == nullptr || buffer == nullptr)
        return;

    std::vector<float> samples;

    {
        // The lock covers just the copy; the path is built afterwards from samples, so drawing
        // does not hold up the ring.
        const juce::ScopedLock guard (buffer->getReadBufferLock());
        const auto& read = buffer->getReadBuffer();

        if (read.getNumChannels() > 0)
            samples.assign (read.getReadPointer (0), read.getReadPointer (0) + read.getNumSamples());
    }

    buildPath (path, samples, parent.getOutputValue (0), buffer->getUpdater().getLastDisplayValue());
}

env_display::env_display (parameter::dynamic_list* outputs, data::dynamic::displaybuffer* s, vexa::PooledUIUpdater* updater)
    : envelope_display_base (outputs, s, updater), curve (*this, updater)
{
    addAndMakeVisible (curve);
    setSize (300, 84);
}

void env_display::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto m = juce::jmin (w, 100), a = h - juce::jmin (h, 10);
    curve.setBounds (0, 0, w - m, a);

    const auto g = juce::jmin (m, 10), top = juce::jmin (a, 32);
    valueHandle.setBounds (w - m + g, 0, m - g, top);
    // At 300 x 84, a = 74 and the handles fill 0..32 and 42..74 with a gap of 10; in a lower
    // editor the gate handle shrinks to nothing before the value handle does.
    const auto y = top + juce::jmin (a - top, 10);
    gateHandle.setBounds (w - m + g, y, m - g, juce::jmin (32, juce::jmax (0, a - y)));
}

//==============================================================================
namespace
{
template <typename Envelope>
parameter::dynamic_list& outputsOf (void* object)
{
    // The cast is unchecked: object must be a wrap::data of exactly this Envelope, voice count
    // included.
    return static_cast<wrap::data<Envelope, data::dynamic::displaybuffer>*> (object)->node.holder;
}

/** The output list of the envelope of either voice count, and its display-buffer slot. */
template <template <int, typename> typename Envelope>
std::pair<parameter::dynamic_list*, data::dynamic::displaybuffer*> findParts (NodeBase& node)
{
    auto* wrapper = dynamic_cast<WrapperNode*> (&node);
    auto* object = node.getObjectPtr();

    if (wrapper == nullptr || object == nullptr)
        return {};

    // The voice count is a template argument, so the two variants are unrelated types and the
    // node's own flag has to choose the cast.
    auto& outputs = node.isPolyphonic() ? outputsOf<Envelope<numPolyphonicVoices, parameter::dynamic_list>> (object)
                                        : outputsOf<Envelope<1, parameter::dynamic_list>> (object);
    return { &outputs, dynamic_cast<data::dynamic::displaybuffer*> (wrapper->getDataSlot()) };
}
} // namespace

void registerEnvelopeDisplays()
{
    NodeComponentTable::addRow ({ "envelope.ahdsr",
                                  {},
                                  [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  {
                                      const auto [outputs, s] = findParts<ahdsr> (node);
                                      return std::make_unique<ahdsr_display> (outputs, s, updater);
                                  },
                                  {} });

    NodeComponentTable::addRow ({ "envelope.simple_ar",
                                  {},
                                  [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  {
                                      // The template given here must belong to the path above,
                                      // because findParts does not verify the object's type.
                                      const auto [outputs, s] = findParts<simple_ar> (node);
                                      return std::make_unique<env_display> (outputs, s, updater);
                                  },
                                  {} });
}
} // namespace nodalis::envelope::dynamic
