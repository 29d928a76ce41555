#pragma once

#include "base/async/SuspendableTimer.h"
#include "data/ring/ShapeProperties.h"

namespace vexa
{
/** A module that can show the shape it produces. Its displays get the new tables on the message thread, at most every 30 ms. */
class WaveformBroadcaster : public SuspendableTimer::Manager
{
public:
    struct WaveformTable
    {
        std::span<const float> values; ///< The module's own storage. A display copies what it wants to keep.
        float normaliseFactor = 1.0f;
    };

    enum class InterpolationMode
    {
        Truncate = 0,
        Linear = 1
    };

    class Display
    {
    public:
        virtual ~Display() = default;

        virtual int getWaveformIndex() const = 0;
        virtual void setWaveformTable (const WaveformTable&) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Display)
    };

    /** Lets a ring-buffer display show the first table. */
    class BroadcasterPropertyObject final : public FixedLengthPropertyObject
    {
    public:
        explicit BroadcasterPropertyObject (WaveformBroadcaster*);

        void postProcessReadBuffer (juce::AudioBuffer<float>&) override;
        juce::Path createPath (juce::Range<int>, juce::Range<float>, juce::Rectangle<float> area, double startValue) const override;

    private:
        std::span<const float> getValues() const;

        const juce::WeakReference<WaveformBroadcaster> broadcaster;
    };

    WaveformBroadcaster();

    virtual WaveformTable getWaveformTableValues (int displayIndex) = 0;
    virtual int getNumWaveformDisplays() const { return 1; }

    void addWaveformDisplay (Display* display) { displays.add (display); }
    void removeWaveformDisplay (Display* display) { displays.remove (display); }

    /** Says that the shape has changed. Any thread. */
    void triggerWaveformUpdate() noexcept { updater.pending = true; }

    /** While connected, every change of the object's content counts as a change of shape. A ring buffer shows the shape. */
    void connectWaveformUpdaterToComplexUI (ComplexDataUIBase*, bool shouldConnect);

    /** Hands every display its table now. */
    void updateData();

    void onSuspendStateChange (bool suspended) override { updater.suspendTimer (suspended); }

    /** How a display maps and joins the values. */
    std::function<float (float)> scaleFunction = std::identity();
    std::atomic<InterpolationMode> interpolationMode { InterpolationMode::Linear };

private:
    struct Updater final : SuspendableTimer, ComplexDataUIUpdaterBase::EventListener
    {
        explicit Updater (WaveformBroadcaster& broadcaster) : owner (broadcaster) {}

        void timerCallback() override;
        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var) override;

        WaveformBroadcaster& owner;
        std::atomic<bool> pending { false };
    };

    WeakListenerList<Display> displays;
    Updater updater { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveformBroadcaster)
};
} // namespace vexa
