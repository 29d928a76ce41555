#pragma once

#include "nodes/editor/DefaultParameterNodeComponent.h"
#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/graph/data/DynamicDataSlot.h"

namespace nodalis::dynamics
{
/** The transfer curve of the up/down compressor over a quarter grid, a meter of its display buffer, and the drag strip
    of its gain output.
*/
class updown_editor : public NodalisExtraComponent<data::pimpl::dynamic_base>
{
public:
    /** The curve of the node's thresholds, ratios, knee and detection; attack and release do not change it. */
    class viz : public simple_visualiser
    {
    public:
        viz (NodeBase*, vexa::PooledUIUpdater*);
        void rebuildPath (juce::Path& curve) override;

        /** What an input level of i / 100 leaves, for i = 0 .. 99, with the settings of the node's first eight parameters
            in their order; anything that is not a normal number becomes 0.
        */
        static std::array<float, 100> computeTransferCurve (const std::array<double, 8>& parameters);
    };

    updown_editor (data::pimpl::dynamic_base* slot, vexa::PooledUIUpdater*, NodeBase*);

    float getMeterValue() const noexcept { return meterValue; }
    juce::Rectangle<int> getMeterArea() const;

    void resized() override;
    void paint (juce::Graphics&) override;

    /** Peaks of the first 1323 samples of the display buffer lift the meter at once; it falls by 3 % a tick. */
    void timerCallback() override;

private:
    float meterValue = 0.0f;
    viz visualiser;
    ModulationSourceBaseComponent dragger;
};

/** The rows of the dynamics editor. */
void registerDynamicsNodeEditors();
} // namespace nodalis::dynamics

namespace nodalis::fx
{
/** The 100-point table that a polyline visualiser draws, from its input table. */
using CurveTable = std::array<float, 100>;

/** The staircase that "BitDepth" and "Mode" make of a ramp. */
class bitcrush_editor : public simple_visualiser
{
public:
    using simple_visualiser::simple_visualiser;
    void rebuildPath (juce::Path& curve) override;

    static CurveTable compute (double bitDepth, bool bipolar);
};

/** A sine held for "Counter" / 10 samples at a time. Nothing while the node component has no node. */
class sampleandhold_editor : public simple_visualiser
{
public:
    using simple_visualiser::simple_visualiser;
    void rebuildPath (juce::Path& curve) override;

    static CurveTable compute (double counter);
};

/** A sine shifted by how far "Frequency" is along its range, over the dashed input sine. */
class phase_delay_editor : public simple_visualiser
{
public:
    using simple_visualiser::simple_visualiser;
    void rebuildPath (juce::Path& curve) override;

    static CurveTable compute (double frequency);
};

/** Eight nested rectangles, as wide as "Width", as high as "Size", the inner ones closer together the more "Damping". */
class reverb_editor : public simple_visualiser
{
public:
    using simple_visualiser::simple_visualiser;
    void rebuildPath (juce::Path& curve) override;
};

/** The rows of the effect editors. */
void registerFxNodeEditors();
} // namespace nodalis::fx
