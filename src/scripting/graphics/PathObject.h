#pragma once

#include "scripting/content/ContentSeams.h"
#include "scripting/language/objects/ScriptingObject.h"

namespace vexa
{
namespace ScriptingObjects
{
/** A script's vector path. Whoever draws it takes a copy, so later changes leave recordings as they were. */
class PathObject final : public ConstScriptingObject, public ObjectWithPath
{
public:
    explicit PathObject (ScriptHost*);

    juce::Identifier getObjectName() const override { return "Path"; }

    /** Its bounds, as "x y width height". */
    juce::String describeValue() const override;

    juce::Path getPath() const override { return path; }
    void setPath (const juce::Path& newPath) { path = newPath; }

    void loadFromData (const juce::var&);
    void startNewSubPath (float x, float y);
    void lineTo (float x, float y);
    void quadraticTo (float controlX, float controlY, float endX, float endY) { path.quadraticTo (controlX, controlY, endX, endY); }
    void cubicTo (const juce::var& firstControl, const juce::var& secondControl, float endX, float endY);
    void addQuadrilateral (const juce::var&, const juce::var&, const juce::var&, const juce::var&);
    void addArc (const juce::var& area, float fromRadians, float toRadians);
    void scaleToFit (float x, float y, float width, float height, bool keepProportions);
    void addRoundedRectangle (const juce::var& area, float cornerSize);

    /** The sizes are [x, y]; the flags top left, top right, bottom left and bottom right. What is missing is 0 or false. */
    void addRoundedRectangleCustomisable (const juce::var& area, const juce::var& cornerSizes, const juce::var& flags);
    void addTriangle (const juce::var&, const juce::var&, const juce::var&);

    /** Its first corner is straight above the centre at a start angle of 0. Nothing for fewer than two sides. */
    void addPolygon (const juce::var& centre, int numSides, float radius, float startAngle);
    void addArrow (const juce::var& start, const juce::var& end, float thickness, float headWidth, float headLength);
    void addStar (const juce::var& centre, int numPoints, float innerRadius, float outerRadius, float startAngle);

    /** Where a line first meets the path: the start of the part that is clipped outside, or the end of the part inside.
        False if the line crosses no edge.
    */
    juce::var getIntersection (const juce::var& start, const juce::var& end, bool keepSectionOutsidePath) const;

    /** The dash lengths are an array. Its bounds take in this path's, however thin the outline. */
    juce::var createStrokedPath (const juce::var& stroke, const juce::var& dashLengths) const;

private:
    void addMethods();

    juce::Path path;
};
} // namespace ScriptingObjects

namespace ApiHelpers
{
/** Loads a path from Base64 text or an array of bytes in the form that a path writes itself to a stream, or copies a
    path object's. Anything else leaves it as it was. Bytes that the form does not know end the path.
*/
void pathFromScriptValue (juce::Path&, const juce::var&);

} // namespace ApiHelpers
} // namespace vexa
