/*
 * Builds, measures and outlines a juce::Path for scripts, which hand over points, areas and sizes
 * as loosely typed values. The values are turned into JUCE geometry first, and then edit or query
 * the one path that the object holds. getIntersection() leaves that path alone, and
 * createStrokedPath() puts its outline into a new object. pathFromScriptValue() at the end decodes
 * text, byte arrays or other path objects, and loadFromData() passes a script's value on to it.
 */
#include "scripting/graphics/PathObject.h"

#include "scripting/graphics/GraphicsArguments.h"
#include "scripting/language/objects/ApiHelpers.h"
#include "ui/style/PathFactory.h"

namespace vexa
{
namespace ScriptingObjects
{
namespace
{
using namespace GraphicsArguments;

juce::Rectangle<float> area (const juce::var& value) { return ApiHelpers::getRectangleFromVar (value); }
juce::Point<float> point (const juce::var& value) { return ApiHelpers::getPointFromVar (value); }

/** Every length stays in its place, since the place says dash or gap, and one that is not above 0 is skipped there. Lengths
    of which none goes some way along the path would never end: then there are none, and the outline is plain.
*/
std::vector<float> readDashLengths (const juce::var& lengths)
{
    // The least length that counts as progress along the path. [0, 0.005] has no entry that
    // reaches it and comes back empty, while [0.005, 4] is kept whole.
    constexpr float shortestDash = 0.01f;
    std::vector<float> result;

    // A negative length becomes 0 instead of being dropped. [4, -2, 3] gives [4, 0, 3], where 3 is
    // still a dash; without the 0 it would move to second place and turn into a gap. A value that
    // is no array gives no lengths.
    if (const auto* elements = lengths.getArray())
        for (const auto& length : *elements)
            result.push_back (std::max (0.0f, sanitised ((float) length)));

    if (std::none_of (result.begin(), result.end(), [] (float length) { return length >= shortestDash; }))
        result.clear();

    return result;
}
} // namespace

PathObject::PathObject (ScriptHost* owner) : ConstScriptingObject (owner) { addMethods(); }

void PathObject::addMethods()
{
    using P = PathObject;

    addMethod<&P::loadFromData> ("loadFromData");
    addMethod ("closeSubPath", [] (P& p) { p.path.closeSubPath(); });
    addMethod ("clear", [] (P& p) { p.path.clear(); });
    addMethod<&P::startNewSubPath> ("startNewSubPath");
    addMethod<&P::lineTo> ("lineTo");
    addMethod<&P::quadraticTo> ("quadraticTo");
    addMethod<&P::cubicTo> ("cubicTo");
    addMethod<&P::addQuadrilateral> ("addQuadrilateral");
    addMethod<&P::addArc> ("addArc");
    addMethod ("addEllipse", [] (P& p, const juce::var& a) { p.path.addEllipse (area (a)); });
    addMethod ("addRectangle", [] (P& p, const juce::var& a) { p.path.addRectangle (area (a)); });
    addMethod<&P::addRoundedRectangle> ("addRoundedRectangle");
    addMethod<&P::addRoundedRectangleCustomisable> ("addRoundedRectangleCustomisable");
    addMethod<&P::addTriangle> ("addTriangle");
    addMethod<&P::addPolygon> ("addPolygon");
    addMethod<&P::addArrow> ("addArrow");
    addMethod<&P::addStar> ("addStar");
    addMethod<&P::scaleToFit> ("scaleToFit");
    addMethod ("roundCorners", [] (P& p, float radius) { p.path = p.path.createPathWithRoundedCorners (radius); });
    addMethod ("getPointOnPath",
               [] (P& p, float distance) { return ApiHelpers::pointToScriptArray (p.path.getPointAlongPath (distance, {}, 0.6f)); });
    addMethod<&P::getIntersection> ("getIntersection");
    addMethod ("contains", [] (P& p, const juce::var& where) { return p.path.contains (point (where), 1.0f); });
    // The scale works from the origin, so it moves the bounds as well as resizing them: 10, 20,
    // 30, 40 at scale 2 become 20, 40, 60, 80.
    addMethod ("getBounds", [] (P& p, float scale)
               { return ApiHelpers::rectangleToVar (p.path.getBounds().transformedBy (juce::AffineTransform::scale (scale))); });
    addMethod ("getLength", [] (P& p) { return p.path.getLength ({}, 1.0f); });
    addMethod<&P::createStrokedPath> ("createStrokedPath");
    addMethod ("toString", [] (P& p) { return p.path.toString(); });
    addMethod ("fromString", [] (P& p, const juce::String& text) { p.path.restoreFromString (text); });
}

juce::String PathObject::describeValue() const
{
    const auto bounds = path.getBounds();
    return juce::String (bounds.getX()) + " " + juce::String (bounds.getY()) + " " + juce::String (bounds.getWidth()) + " "
           + juce::String (bounds.getHeight());
}

void PathObject::loadFromData (const juce::var& data) { ApiHelpers::pathFromScriptValue (path, data); }
void PathObject::startNewSubPath (float x, float y) { path.startNewSubPath (sanitised (x), sanitised (y)); }
void PathObject::lineTo (float x, float y) { path.lineTo (sanitised (x), sanitised (y)); }

void PathObject::cubicTo (const juce::var& firstControl, const juce::var& secondControl, float endX, float endY)
{
    path.cubicTo (pointFromArray (firstControl), pointFromArray (secondControl), { endX, endY });
}

void PathObject::addQuadrilateral (const juce::var& a, const juce::var& b, const juce::var& c, const juce::var& d)
{
    const auto p1 = pointFromArray (a), p2 = pointFromArray (b), p3 = pointFromArray (c), p4 = pointFromArray (d);
    path.addQuadrilateral (p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
}

void PathObject::addArc (const juce::var& where, float fromRadians, float toRadians)
{
    const auto bounds = area (where);
    // The final true starts a new sub-path at the arc's first point; otherwise a line would join
    // it to where the path ended before. JUCE counts the angles clockwise from the top.
    path.addArc (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), sanitised (fromRadians), sanitised (toRadians), true);
}

void PathObject::scaleToFit (float x, float y, float width, float height, bool keepProportions)
{
    const auto bounds = path.getBounds();

    // With free proportions JUCE's fit divides by both sides of the bounds, so a straight
    // horizontal or vertical line must not reach it. With kept proportions JUCE leaves a path with
    // empty bounds as it is.
    if (keepProportions || (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f))
        return path.applyTransform (path.getTransformToScaleToFit (x, y, width, height, keepProportions));

    // A side without extent cannot be stretched: it is only moved to the rectangle's edge.
    const auto scaleX = bounds.getWidth() > 0.0f ? width / bounds.getWidth() : 1.0f;
    const auto scaleY = bounds.getHeight() > 0.0f ? height / bounds.getHeight() : 1.0f;
    // The path goes to the origin first, so that scaling does not shift it, and then to the
    // target. A line from (10, 20) to (30, 20) fitted to 0, 0, 100, 50 gets scaleX 100 / 20 = 5
    // and scaleY 1, and ends up from (0, 0) to (100, 0).
    path.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()).scaled (scaleX, scaleY).translated (x, y));
}

void PathObject::addRoundedRectangle (const juce::var& where, float cornerSize)
{
    path.addRoundedRectangle (area (where), sanitised (cornerSize));
}

void PathObject::addRoundedRectangleCustomisable (const juce::var& where, const juce::var& cornerSizes, const juce::var& flags)
{
    const auto bounds = area (where);
    const auto size = pointFromArray (cornerSizes);
    path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), size.x, size.y, elementAsBool (flags, 0),
                              elementAsBool (flags, 1), elementAsBool (flags, 2), elementAsBool (flags, 3));
}

void PathObject::addTriangle (const juce::var& a, const juce::var& b, const juce::var& c)
{
    path.addTriangle (pointFromArray (a), pointFromArray (b), pointFromArray (c));
}

void PathObject::addPolygon (const juce::var& centre, int numSides, float radius, float startAngle)
{
    if (numSides <= 1)
        return;

    const auto middle = point (centre);

    for (int i = 0; i < numSides; ++i)
    {
        // The angle grows clockwise, as y points down. Four sides of radius 10 around (50, 50),
        // from angle 0, give the corners (50, 40), (60, 50), (50, 60) and (40, 50).
        const auto angle = startAngle + (float) i * juce::MathConstants<float>::twoPi / (float) numSides;
        const juce::Point corner (middle.x + radius * std::sin (angle), middle.y - radius * std::cos (angle));

        if (i == 0)
            path.startNewSubPath (corner);
        else
            path.lineTo (corner);
    }

    path.closeSubPath();
}

void PathObject::addArrow (const juce::var& start, const juce::var& end, float thickness, float headWidth, float headLength)
{
    path.addArrow ({ point (start), point (end) }, thickness, headWidth, headLength);
}

void PathObject::addStar (const juce::var& centre, int numPoints, float innerRadius, float outerRadius, float startAngle)
{
    // A star needs two points at least: JUCE asserts below that.
    if (numPoints > 1)
        path.addStar (point (centre), numPoints, innerRadius, outerRadius, startAngle);
}

juce::var PathObject::getIntersection (const juce::var& start, const juce::var& end, bool keepSectionOutsidePath) const
{
    const auto from = point (start), to = point (end);
    // Raising the start by 0.001 tilts a horizontal line a little, so it is not parallel to a
    // horizontal edge.
    const juce::Line line (from.x, from.y - 0.001f, to.x, to.y);

    for (juce::PathFlatteningIterator edges (path); edges.next();)
    {
        // The edges only tell whether there is a crossing; getClippedLine() then finds the point.
        // In a square from (0, 0) to (10, 10), a line from (5, 5) to (20, 5) gives a point close
        // to (10, 5) for either flag, as the part inside ends where the part outside starts.
        if (line.intersects ({ edges.x1, edges.y1, edges.x2, edges.y2 }))
        {
            const auto clipped = path.getClippedLine (line, keepSectionOutsidePath);
            return ApiHelpers::pointToScriptArray (keepSectionOutsidePath ? clipped.getStart() : clipped.getEnd());
        }
    }

    return false;
}

juce::var PathObject::createStrokedPath (const juce::var& stroke, const juce::var& dashLengths) const
{
    const auto type = ApiHelpers::strokeFromScriptValue (stroke);
    const auto dashes = readDashLengths (dashLengths);
    auto* outline = new PathObject (getScriptHost());
    const juce::var result (outline);

    if (dashes.empty())
        type.createStrokedPath (outline->path, path, {}, 1.0f);
    else
        type.createDashedStroke (outline->path, path, dashes.data(), (int) dashes.size(), {}, 1.0f);

    const auto bounds = path.getBounds();
    // These two sub-paths of one point each draw nothing, but stretch the outline's bounds to both
    // corners. They have to follow the stroke, because JUCE clears the target path when it makes
    // one.
    outline->path.startNewSubPath (bounds.getTopLeft());
    outline->path.startNewSubPath (bounds.getBottomRight());
    return result;
}
} // namespace ScriptingObjects

//==============================================================================
namespace ApiHelpers
{

void pathFromScriptValue (juce::Path& path, const juce::var& value)
{
    if (value.isString())
    {
        juce::MemoryOutputStream bytes;

        // A decode that fails midway may already have written some bytes. They are dropped, so
        // that the reader gets none rather than the beginning of a shape.
        if (! juce::Base64::convertFromBase64 (bytes, value.toString()))
            bytes.reset();

        readPathData (path, bytes.getData(), bytes.getDataSize());
    }
    else if (const auto* elements = value.getArray())
    {
        juce::MemoryBlock bytes;
        bytes.ensureSize ((size_t) elements->size());

        // The cast keeps the low eight bits of the integer: 256 becomes 0 and -1 becomes 255. The
        // loop has to fill the whole block, since ensureSize() does not clear it.
        for (int i = 0; i < elements->size(); ++i)
            bytes[i] = (char) (juce::uint8) ApiHelpers::toSafeInt (elements->getReference (i));

        readPathData (path, bytes.getData(), (size_t) elements->size());
    }
    else if (const auto* source = objectAs<ScriptingObjects::PathObject> (value))
    {
        path = source->getPath();
    }
}
} // namespace ApiHelpers
} // namespace vexa
