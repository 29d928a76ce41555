#pragma once

#include "nodes/editor/DefaultParameterNodeComponent.h"
#include "nodes/editor/connections/DynamicListEditor.h"
#include "nodes/editor/data/DataSlotEditor.h"
#include "nodes/runtime/parameter/DynamicList.h"

namespace nodalis::envelope::dynamic
{
/** What the displays of both envelopes share: the envelope's output list, of the value (0) and the gate (1), with a
    handle for each, "CV" and "GT", and the display-buffer slot that the envelope draws its curve into.
*/
class envelope_display_base : public NodalisExtraComponent<parameter::dynamic_list>
{
public:
    envelope_display_base (parameter::dynamic_list* outputs, data::dynamic::displaybuffer* slot, vexa::PooledUIUpdater*);

    /** The value last sent on the output, 0 without the envelope. */
    double getOutputValue (int index) const;

    /** The ring buffer that the slot now uses, or null. */
    vexa::SimpleRingBuffer* getRingBuffer() const;

    using DragComponent = parameter::ui::dynamic_list_editor::DragComponent;
    DragComponent& getHandle (int index) noexcept { return index == 0 ? valueHandle : gateHandle; }

protected:
    juce::WeakReference<data::pimpl::dynamic_base> slot;
    DragComponent valueHandle, gateHandle;
};

/** The AHDSR envelope's curve, edited with its graph. */
class ahdsr_display : public envelope_display_base
{
public:
    /** The slot editor of the curve, with its button in the bottom right corner and its number in the top right. */
    class DisplayType : public data::ui::pimpl::editorT<data::dynamic::displaybuffer, vexa::SimpleRingBuffer, vexa::AhdsrGraph, false>
    {
    public:
        DisplayType (vexa::PooledUIUpdater*, data::dynamic::displaybuffer*);

        void resized() override;
        void paintOverChildren (juce::Graphics&) override;
    };

    ahdsr_display (parameter::dynamic_list* outputs, data::dynamic::displaybuffer* slot, vexa::PooledUIUpdater*);

    DisplayType& getDisplay() noexcept { return display; }
    void resized() override;

private:
    DisplayType display;
};

/** The attack-release envelope's curve, with a marker where the envelope now is. */
class env_display : public envelope_display_base
{
public:
    class visualiser : public simple_visualiser
    {
    public:
        visualiser (env_display&, vexa::PooledUIUpdater*);
        void rebuildPath (juce::Path& curve) override;

        /** The curve of the samples, then the marker at value v: where the curve meets v, and at the sustain peak its
            last rising sample; the first such place while the display value d is above 0.5, else the last.
        */
        static void buildPath (juce::Path&, const std::vector<float>& samples, double v, double d);

    private:
        env_display& parent;
    };

    env_display (parameter::dynamic_list* outputs, data::dynamic::displaybuffer* slot, vexa::PooledUIUpdater*);

    visualiser& getVisualiser() noexcept { return curve; }
    void resized() override;

private:
    visualiser curve;
};

/** The rows of both envelopes. */
void registerEnvelopeDisplays();
} // namespace nodalis::envelope::dynamic
