/*
 * Turns a list of graph points into a curve and samples that curve into a lookup table which can
 * be read while it is rewritten. Edits change the points under the point lock; then
 * fillLookupTable() sorts them, draws them as a path, flattens the path and copies the heights
 * into the table. A content message follows most edits, and an update delayer can hold both steps
 * back until a group of edits is done. The text form stores three floats for each point.
 */
#include "data/Table.h"

#include "data/FloatText.h"
#include "data/LiveSamples.h"

namespace vexa
{
namespace
{
using Points = juce::Array<Table::GraphPoint>;

Points defaultPoints() { return { Table::GraphPoint { 0.0f, 0.0f, 0.5f }, Table::GraphPoint { 1.0f, 1.0f, 0.5f } }; }

bool isFinite (const Table::GraphPoint& point) { return std::isfinite (point.x) && std::isfinite (point.y) && std::isfinite (point.curve); }

/** Drops the points that are not finite. False if too few are left to draw a line. */
bool makeUsable (Points& points)
{
    points.removeIf ([] (const auto& point) { return ! isFinite (point); });
    return points.size() >= 2;
}

// Written so that a value that is no number fails the comparison and becomes 0.
float toUnitRange (float value) { return value > 0.0f ? std::min (value, 1.0f) : 0.0f; }

/** A point may lie outside the unit square. One very far out would make flattening its bend run without end. */
Table::GraphPoint withinReach (const Table::GraphPoint& point)
{
    const auto limit = [] (float value) { return juce::jlimit (-8.0f, 8.0f, value); };
    return { limit (point.x), limit (point.y), limit (point.curve) };
}

juce::String encodePoints (const Points& points)
{
    std::vector<float> values;

    for (const auto& point : points)
        values.insert (values.end(), { point.x, point.y, point.curve });

    return encodeFloats (values);
}

Points decodePoints (const juce::String& text)
{
    const auto values = decodeFloats (text).value_or (std::vector<float>());
    Points points;

    // Floats after the last whole point are ignored: 7 values give two points.
    for (size_t i = 0; i + 3 <= values.size(); i += 3)
        points.add (Table::GraphPoint { values[i], values[i + 1], values[i + 2] });

    return points;
}

juce::var toVarArray (const Points& points)
{
    juce::Array<juce::var> list;

    for (const auto& point : points)
        list.add (juce::var (juce::Array<juce::var> { point.x, point.y, point.curve }));

    return list;
}
} // namespace

juce::String toPercentString (float value) { return juce::String (juce::roundToInt (value * 100.0f)) + "%"; }

void Table::Listener::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    if (type == ComplexDataUIUpdaterBase::EventType::DisplayIndex)
        indexChanged (value);
    else if (type == ComplexDataUIUpdaterBase::EventType::ContentChange)
        graphHasChanged (value);
}

// Remembers the earlier state, so delayers can be nested: an inner one leaves updates suspended,
// and the outermost turns them on again.
Table::ScopedUpdateDelayer::ScopedUpdateDelayer (Table& t) : table (t), wasSuspended (t.updatesSuspended.exchange (true)) {}

Table::ScopedUpdateDelayer::~ScopedUpdateDelayer()
{
    // The table is filled before the message is sent, so listeners find the new curve. This calls
    // the two steps directly, because refreshUnlessSuspended() would still do nothing here.
    table.fillLookupTable();
    table.getUpdater().sendContentChangeMessage (juce::sendNotificationAsync, -1);
    table.updatesSuspended = wasSuspended;
}

Table::Table() : graphPoints (defaultPoints()) {}

juce::String Table::exportPoints() const
{
    const auto points = getCopyOfGraphPoints();
    // The first point's curve is not compared, because a curve bends the line that leads to its
    // point and none leads to the first. The default line is stored as an empty text, which
    // restorePoints() turns back into the default points.
    const auto isDefault = points.size() == 2 && points[0].x == 0.0f && points[0].y == 0.0f && points[1] == defaultPoints()[1];
    return isDefault ? juce::String() : encodePoints (points);
}

void Table::restorePoints (const juce::String& text)
{
    // A text with fewer than two finite points changes nothing.
    if (auto points = text.isEmpty() ? defaultPoints() : decodePoints (text); makeUsable (points))
    {
        replacePoints (std::move (points));
        refreshUnlessSuspended (juce::sendNotificationAsync, -1);
    }
}

bool Table::fromBase64String (const juce::String& text)
{
    restorePoints (text);
    return true;
}

void Table::reset() { restorePoints ({}); }

void Table::addTablePoint (float x, float y, float curve)
{
    const GraphPoint point { x, y, curve };

    if (! isFinite (point))
        return;

    int index = 0;

    {
        const juce::ScopedLock guard (pointLock);
        index = graphPoints.size();
        graphPoints.add (point);
    }

    refreshUnlessSuspended (juce::sendNotificationAsync, index);
}

void Table::setTablePoint (int index, float x, float y, float curve)
{
    // The lock ends with this statement. The message below is synchronous, so listeners would
    // otherwise run while the points are locked.
    if (const juce::ScopedLock guard (pointLock); juce::isPositiveAndBelow (index, graphPoints.size()))
    {
        // The first and last points keep their x and move only up and down.
        const auto isEdge = index == 0 || index == graphPoints.size() - 1;
        graphPoints.set (index, { isEdge ? graphPoints[index].x : toUnitRange (x), toUnitRange (y), toUnitRange (curve) });
    }

    refreshUnlessSuspended (juce::sendNotificationSync, index);
}

void Table::setGraphPoints (const juce::Array<GraphPoint>& newPoints, int numPoints, bool refreshLookupTable)
{
    Points points;
    // Of five points, 3 takes the first three, while -1 or 9 takes all. With 0 none are left, and
    // the call changes nothing.
    points.addArray (newPoints, 0, juce::isPositiveAndBelow (numPoints, newPoints.size()) ? numPoints : newPoints.size());

    if (! makeUsable (points))
        return;

    replacePoints (std::move (points));

    // Without the refresh, the lookup table keeps the old curve and the points stay unsorted until
    // the next fill. Listeners are told in both cases.
    if (refreshLookupTable)
        fillLookupTable();

    getUpdater().sendContentChangeMessage (juce::sendNotificationSync, -1);
}

void Table::setStartAndEndY (float newStartY, float newEndY)
{
    // Held while the table is filled, which locks again. JUCE's critical section lets the same
    // thread do that.
    const juce::ScopedLock guard (pointLock);
    startY = std::max (0.0f, newStartY);
    endY = std::max (0.0f, newEndY);
    fillLookupTable();
}

void Table::replacePoints (juce::Array<GraphPoint> points)
{
    // The old points end up in the parameter, which is destroyed after the lock is released.
    const juce::ScopedLock guard (pointLock);
    graphPoints.swapWith (points);
}

void Table::refreshUnlessSuspended (juce::NotificationType notification, int changedIndex)
{
    if (updatesSuspended)
        return;

    fillLookupTable();
    getUpdater().sendContentChangeMessage (notification, changedIndex);
}

juce::Array<Table::GraphPoint> Table::getCopyOfGraphPoints() const
{
    const juce::ScopedLock guard (pointLock);
    return graphPoints;
}

juce::var Table::getTablePointsAsVarArray() const { return toVarArray (getCopyOfGraphPoints()); }

juce::var Table::base64ToVarArray (const juce::String& text)
{
    const auto points = decodePoints (text);
    return points.isEmpty() ? juce::var() : toVarArray (points);
}

juce::String Table::varArrayToBase64 (const juce::var& list)
{
    Points points;

    // Elements that are not arrays are skipped. Numbers missing from a short one read as 0.
    if (const auto* elements = list.getArray())
        for (const auto& element : *elements)
            if (const auto* numbers = element.getArray())
                points.add (GraphPoint { (*numbers)[0], (*numbers)[1], (*numbers)[2] });

    return encodePoints (points);
}

void Table::createPath (juce::Path& path, bool closePath, bool withEdges) const
{
    path.clear();

    // These make the bounds the unit square, whatever the curve does.
    path.startNewSubPath (0.0f, 0.0f);
    path.startNewSubPath (1.0f, 1.0f);
    path.startNewSubPath (0.0f, 1.0f);
    path.startNewSubPath (1.0f, 0.0f);

    const juce::ScopedLock guard (pointLock);
    // Relies on there being a first point: the lists that replace the points have passed
    // makeUsable(), which demands two.
    auto previous = withinReach (graphPoints[0]);

    // Path coordinates grow downwards, so each height is written as 1 minus the value. The line
    // starts at x = 0 even if the first point lies further right.
    path.startNewSubPath (0.0f, 1.0f - (withEdges ? startY : previous.y));

    if (withEdges)
        path.lineTo (0.0f, 1.0f - previous.y);

    for (int i = 1; i < graphPoints.size(); ++i)
    {
        const auto point = withinReach (graphPoints[i]);

        // A curve of 0.5 is a straight line. Other values move the control point between the
        // corners: from (0, 0) to (1, 1), a curve of 0.25 puts it at x = 0.75 and height 0.25, so
        // the line rises late. Above 0.5 it rises early.
        if (point.curve == 0.5f)
            path.lineTo (point.x, 1.0f - point.y);
        else
            path.quadraticTo (std::lerp (point.x, previous.x, point.curve), 1.0f - std::lerp (previous.y, point.y, point.curve), point.x,
                              1.0f - point.y);

        previous = point;
    }

    if (withEdges)
        path.lineTo (1.0f, 1.0f - endY);

    if (closePath)
        path.closeSubPath();
}

void Table::fillLookupTable()
{
    // The new values are worked out here first, so that a thread reading the table meets old or
    // new values but no half-calculated ones.
    std::vector<float> values ((size_t) getTableSize());

    const juce::ScopedLock guard (pointLock);
    // createPath() joins the points in list order, so they must run from left to right. The stable
    // sort keeps points with the same x in their order, which preserves the direction of a
    // vertical step.
    std::stable_sort (graphPoints.begin(), graphPoints.end(), [] (const auto& a, const auto& b) { return a.x < b.x; });
    fillExternalLookupTable (values);
    LiveSamples::copy (getWritePointer(), values.data(), (int) values.size());
}

void Table::fillExternalLookupTable (std::span<float> values) const
{
    juce::Path path;
    createPath (path, false, false);

    juce::PathFlatteningIterator segment (path, {}, 0.001f);
    auto onCurve = segment.next();

    for (size_t i = 0; i < values.size(); ++i)
    {
        // Five values lie at 0, 0.25, 0.5, 0.75 and 1. The lower limit of 1 avoids dividing by
        // zero when there is a single value.
        const auto x = (float) i / (float) std::max<size_t> (1, values.size() - 1);

        // x only grows, so the iterator never has to go back. A vertical segment has no width,
        // fails the test and is passed over.
        while (onCurve && ! (segment.x1 <= x && x < segment.x2))
            onCurve = segment.next();

        // Undoes the flip made by createPath(). Once the segments run out, as they do at x = 1
        // when the curve ends there, the height of the path's end is used.
        values[i] = 1.0f - (onCurve ? juce::jmap (x, segment.x1, segment.x2, segment.y1, segment.y2) : path.getCurrentPosition().y);
    }
}

void Table::setXTextConverter (ValueTextConverter converter)
{
    // Swapping leaves the old function in the parameter, to be destroyed after the lock is
    // released.
    const juce::ScopedLock guard (pointLock);
    xConverter.swap (converter);
}

void Table::setYTextConverter (ValueTextConverter converter)
{
    const juce::ScopedLock guard (pointLock);
    yConverter.swap (converter);
}

juce::String Table::convert (const ValueTextConverter& converter, float value) const
{
    // The function is copied under the lock and called without it, so a slow one doesn't block
    // other users of the points. Without a converter, the number is shown with two decimals.
    ValueTextConverter function;

    {
        const juce::ScopedLock guard (pointLock);
        function = converter;
    }

    return function ? function (value) : juce::String (value, 2);
}

float SampleLookupTable::getInterpolatedValue (double input, juce::NotificationType notification) const
{
    getUpdater().sendDisplayIndexMessage ((float) input, notification);

    // Zero, negative input and input that is no number all read the first entry. The message above
    // carries the input as it came.
    const auto position = input > 0.0 ? input * tableSize : 0.0;

    // Also keeps index + 1 inside the table. With four entries, an input of 0.75 gives position 3
    // and thus the last entry, while 0.6 gives 2.4, which is 0.6 of entry 2 plus 0.4 of entry 3.
    if (position >= tableSize - 1)
        return LiveSamples::load (lookup.back());

    const auto index = (size_t) position;
    const auto fraction = (float) (position - (double) index);
    return (1.0f - fraction) * LiveSamples::load (lookup[index]) + fraction * LiveSamples::load (lookup[index + 1]);
}
} // namespace vexa
