#pragma once

#include "base/async/SafeChangeBroadcaster.h"
#include "data/ComplexDataUIBase.h"
#include "data/VariantBuffer.h"

namespace vexa
{
/** One value for each slider, in memory that scripts can work on too. It starts with sixteen sliders at 1.

    Values change in place, under the read side of the data lock; only another number of sliders takes the write side.
    A value that is denormal, infinite or no number is stored as 0.
*/
class SliderPackData final : public SafeChangeBroadcaster, public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SliderPackData>;

    class Listener : public ComplexDataUIUpdaterBase::EventListener
    {
    public:
        /** -1 stands for all sliders. */
        virtual void sliderValuesChanged (SliderPackData*, int index) = 0;
        virtual void sliderCountChanged (SliderPackData*) {}
        virtual void displayedIndexChanged (SliderPackData*, int /*index*/) {}

        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var value) override;

    private:
        friend class SliderPackData;
        juce::WeakReference<SliderPackData> connectedPack;
    };

    SliderPackData();

    void addListener (Listener*);
    void removeListener (Listener*);

    int getNumSliders() const noexcept;

    /** New sliders get the default value. A count below 1 is ignored. */
    void setNumSliders (int count);

    /** The default value for an index out of range. */
    float getValue (int index) const noexcept;

    /** With undo, whether the undo manager took the change; else whether the index held a slider. A change is announced
        either way.
    */
    bool setValue (int index, float value, juce::NotificationType = juce::dontSendNotification, bool useUndoManager = false);

    /** Sets as many sliders as there are both of. */
    void setFromFloatArray (const juce::Array<float>&, juce::NotificationType = juce::sendNotificationAsync, bool useUndoManager = false);

    /** Appends the values. */
    void writeToFloatArray (juce::Array<float>& target) const;

    /** A VariantBuffer on the values themselves. */
    juce::var getDataArray();

    /** Good while the data lock or the storage is held. */
    float* getCachedData() const noexcept { return values.data(); }
    VariantBuffer::Owner getStorage() const noexcept;

    /** Makes this buffer's samples the sliders. They are shared, unless the pack is preallocated or they are only lent. */
    void swapData (VariantBuffer::Ptr, bool notify);

    /** Takes an array or a buffer, with its length, and tells nobody. */
    void setFromVar (const juce::var&);

    /** From now on the number of sliders changes without allocating, up to this length. 0 turns that off. */
    void setPreallocatedLength (int length);

    /** A text without a whole value changes nothing. */
    juce::String toBase64() const;
    void fromBase64 (const juce::String&);

    juce::String toBase64String() const override { return toBase64(); }
    bool fromBase64String (const juce::String&) override;

    /** Between an array of numbers and the text form. */
    static juce::String varArrayToBase64 (const juce::var&);
    static juce::var base64ToVarArray (const juce::String&);

    /** The slider that is being played, or -1. For the audio thread. */
    void setDisplayedIndex (int index);
    int getNextIndexToDisplay() const noexcept { return nextIndexToDisplay; }

    /** For the editors: the stored values are neither clamped nor snapped. */
    void setRange (double minimum, double maximum, double newStepSize) noexcept;
    juce::Range<double> getRange() const noexcept { return { rangeStart, rangeEnd }; }
    double getStepSize() const noexcept { return stepSize; }

    void setDefaultValue (double value) noexcept { defaultValue = (float) value; }
    float getDefaultValue() const noexcept { return defaultValue; }

    void setFlashActive (bool shouldFlash) noexcept { flashActive = shouldFlash; }
    bool isFlashActive() const noexcept { return flashActive; }

    void setShowValueOverlay (bool shouldShow) noexcept { showValueOverlay = shouldShow; }
    bool isValueOverlayShown() const noexcept { return showValueOverlay; }

private:
    class SliderPackAction;

    juce::Array<float> copyValues() const;
    bool resizeInPlace (int count, std::span<const float> newValues);
    void install (VariantBuffer::Ptr, int count, bool asPreallocated);

    // The pack keeps its own hold on the samples, because a script can give dataBuffer other storage at any time.
    std::span<float> values;
    VariantBuffer::Owner storage;
    VariantBuffer::Ptr dataBuffer;
    std::atomic<int> preallocatedLength { 0 };

    std::atomic<int> nextIndexToDisplay { -1 };
    std::atomic<double> rangeStart { 0.0 }, rangeEnd { 1.0 }, stepSize { 0.01 };
    std::atomic<float> defaultValue { 1.0f };
    std::atomic<bool> flashActive { true }, showValueOverlay { true };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SliderPackData)
};
} // namespace vexa
