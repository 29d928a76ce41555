#pragma once

#include "data/ComplexDataUIBase.h"

#include <juce_graphics/juce_graphics.h>

#include <span>

namespace vexa
{
/** 0.5 is "50%". */
juce::String toPercentString (float value);

/** A curve through points in the unit square, and the lookup values computed from it.

    Any thread but the audio thread may edit it. The audio thread reads only the lookup values, and never waits for them.
*/
class Table : public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Table>;
    using ValueTextConverter = std::function<juce::String (float)>;

    struct GraphPoint
    {
        float x = 0.0f, y = 0.0f;
        float curve = 0.5f; ///< How the line to this point bends: late below 0.5, early above it.

        bool operator== (const GraphPoint&) const = default;
    };

    /** Register it with getUpdater(). */
    class Listener : public ComplexDataUIUpdaterBase::EventListener
    {
    public:
        virtual void indexChanged (float /*newInput*/) {}

        /** -1 stands for all points. */
        virtual void graphHasChanged (int /*pointIndex*/) {}

        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var value) override;
    };

    /** Makes many edits cost one refresh and one event. */
    class ScopedUpdateDelayer
    {
    public:
        explicit ScopedUpdateDelayer (Table&);
        ~ScopedUpdateDelayer();

    private:
        Table& table;
        const bool wasSuspended;

        JUCE_DECLARE_NON_COPYABLE (ScopedUpdateDelayer)
    };

    Table();

    virtual int getTableSize() const noexcept = 0;
    virtual const float* getReadPointer() const noexcept = 0;
    virtual float* getWritePointer() noexcept = 0;

    /** The default table is the empty text. A text without two finite points changes nothing. */
    juce::String exportPoints() const;
    void restorePoints (const juce::String&);

    juce::String toBase64String() const override { return exportPoints(); }
    bool fromBase64String (const juce::String&) override;

    /** Back to the ramp from (0, 0) to (1, 1). */
    void reset();

    /** The point is not clamped, and takes its place by x at the next refresh. */
    void addTablePoint (float x, float y, float curve = 0.5f);

    /** Clamps to 0 to 1, and tells the listeners at once. The first and the last point keep their x. */
    void setTablePoint (int index, float x, float y, float curve);

    /** Takes the first numPoints, or all if that is negative, and tells the listeners at once, even inside a delayer.
        A list without two finite points changes nothing.
    */
    void setGraphPoints (const juce::Array<GraphPoint>&, int numPoints = -1, bool refreshLookupTable = true);

    /** Where a path with edges begins and ends. */
    void setStartAndEndY (float newStartY, float newEndY);

    juce::Array<GraphPoint> getCopyOfGraphPoints() const;

    /** An array of [x, y, curve] arrays. */
    juce::var getTablePointsAsVarArray() const;

    /** Between that array and the text form. A text that holds nothing gives a void value. */
    static juce::var base64ToVarArray (const juce::String&);
    static juce::String varArrayToBase64 (const juce::var&);

    /** The curve in the unit square, with the value 1 at the top. */
    void createPath (juce::Path&, bool closePath, bool withEdges) const;

    /** Sorts the points and computes the lookup values. */
    void fillLookupTable();

    /** Samples the curve at even steps from 0 to 1. */
    void fillExternalLookupTable (std::span<float> values) const;

    /** Both start as toPercentString(). An empty converter gives two decimals. */
    void setXTextConverter (ValueTextConverter);
    void setYTextConverter (ValueTextConverter);
    juce::String getXValueText (float value) const { return convert (xConverter, value); }
    juce::String getYValueText (float value) const { return convert (yConverter, value); }

private:
    void replacePoints (juce::Array<GraphPoint>);
    void refreshUnlessSuspended (juce::NotificationType, int changedIndex);
    juce::String convert (const ValueTextConverter&, float value) const;

    juce::CriticalSection pointLock; // guards everything below
    juce::Array<GraphPoint> graphPoints;
    float startY = 0.0f, endY = 0.0f;
    ValueTextConverter xConverter = toPercentString, yConverter = toPercentString;
    std::atomic<bool> updatesSuspended { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Table)
};

/** The table of 512 values that modules and nodes use. */
class SampleLookupTable final : public Table
{
public:
    static constexpr int tableSize = 512;

    SampleLookupTable() { fillLookupTable(); }

    int getTableSize() const noexcept override { return tableSize; }
    const float* getReadPointer() const noexcept override { return lookup.data(); }
    float* getWritePointer() noexcept override { return lookup.data(); }

    /** For the audio thread. An input outside 0 to 1 reads the nearest end. The notification sends it as the display index. */
    float getInterpolatedValue (double input, juce::NotificationType = juce::dontSendNotification) const;

private:
    std::array<float, tableSize> lookup {};

    JUCE_DECLARE_WEAK_REFERENCEABLE (SampleLookupTable)
};
} // namespace vexa
