#pragma once

#include "data/ComplexDataUIBase.h"
#include "dsp/filters/FilterDisplayCoefficients.h"

namespace vexa
{
/** Collects the responses of the filters that are bound to it, for a display to draw. It filters nothing and stores nothing.

    A change travels as a display-index event. The object hears it first and asks its sources again, so its other listeners
    find the new responses.
*/
class FilterDataObject final : public ComplexDataUIBase, private ComplexDataUIUpdaterBase::EventListener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FilterDataObject>;

    static constexpr int maxNumProviders = 255;

    /** A source. One that is deleted off the message thread must be removed first. */
    class Broadcaster
    {
    public:
        virtual ~Broadcaster() = default;

        /** Called on the message thread. */
        virtual FilterDisplayCoefficients getApproximateCoefficients() const = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Broadcaster)
    };

    FilterDataObject();
    ~FilterDataObject() override;

    /** False if the object is of another kind, is full, or lists the source already. */
    static bool addCoefficientProvider (Broadcaster*, ComplexDataUIBase* object);

    /** The last source takes its place. False if it was not listed. */
    static bool removeCoefficientProvider (Broadcaster*, ComplexDataUIBase* object);

    /** A listed source says that its response has changed. Never waits, so the audio thread may call it. */
    void sendCoefficientUpdateMessage (const Broadcaster*);

    int getNumProviders() const noexcept;

    /** As of the last event. All zero for an index out of range. */
    FilterDisplayCoefficients getProviderCoefficients (int index) const noexcept;

    /** -1 until a source sets it. */
    double getSampleRate() const noexcept { return sampleRate; }
    void setSampleRate (double newSampleRate);

    juce::String toBase64String() const override { return {}; }
    bool fromBase64String (const juce::String&) override { return true; }

private:
    struct Provider
    {
        juce::WeakReference<Broadcaster> source;
        FilterDisplayCoefficients response;
    };

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var) override;
    int indexOf (const Broadcaster*) const noexcept;

    std::vector<Provider> providers; // guarded by the data lock
    mutable SpinLock responseLock;   // the responses change under its read side
    std::atomic<double> sampleRate { -1.0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (FilterDataObject)
};
} // namespace vexa
