/*
 * Checks script path objects by what they answer, by the C++ path inside them and by the pixels
 * they leave, and closes with SVG drawings. Most geometry is covered by one table: each row
 * rebuilds the same script path, evaluates an expression and compares its JSON text. The stream
 * test feeds one path to the script in three forms and compares the results with the source. The
 * drawing tests look at both the recorded actions and the image, because a path is copied at the
 * time of the call while an SVG only draws after its deferred parsing has run.
 */
#include "compression/zstd/ZCompressor.h"
#include "scripting/graphics/GraphicsFixture.h"
#include "scripting/graphics/PathObject.h"

namespace vexa::test
{
namespace
{
class Paths : public GraphicsFixture
{
protected:
    // Comparing one-line JSON lets numbers, arrays and booleans share one table. Fractional types
    // print with a decimal point, as in 40.0, while the result of Math.round prints as a whole
    // number, as in 17.
    std::string json (const juce::String& expression) { return juce::JSON::toString (evaluate (expression), true).toStdString(); }

    // Returns the path by value, so the caller's copy does not follow later changes by the script.
    juce::Path pathOf (const char* name) { return dynamic_cast<ScriptingObjects::PathObject&> (*evaluate (name).getObject()).getPath(); }
};

// The debugger shows a path by its bounds: left, top, width and height.
TEST_F (Paths, ShowTheirBoundsInTheDebugger)
{
    // The box runs from 1.5 to 4 across and from 2 to 10.25 down, hence a width of 2.5 and a
    // height of 8.25. A path without points shows four zeros.
    compile ("const var empty = Content.createPath(); const var box = Content.createPath();"
             "box.startNewSubPath (1.5, 2); box.lineTo (4, 10.25);");

    for (const auto& [name, expected] : { std::pair { "empty", "0 0 0 0" }, { "box", "1.5 2 2.5 8.25" } })
    {
        const auto& path = dynamic_cast<ScriptingObjects::PathObject&> (*evaluate (name).getObject());
        EXPECT_EQ (path.describeName() + " / " + path.describeValue(), juce::String ("Path / ") + expected) << name;
    }
}

// Besides plain geometry, the rows fix what happens to odd arguments: a NaN counts as 0, a polygon
// or star with one corner adds nothing, incomplete points do not stop the script, and data of an
// unusable type leaves the path as it was.
TEST_F (Paths, MeasureAndBuildAsTheScriptAsks)
{
    compile ("const var p = Content.createPath();");

    struct Case
    {
        // The code builds the path p, then the expression is evaluated on it; expected is the
        // exact JSON text of the result.
        const char *code, *expression, *expected;
    };

    // A rectangle starts at its bottom left corner and goes up, so 15 units along a square of 10
    // is 10 up and 5 across: [5, 0]. A stroke of 2 adds 1 on each side, which turns [10, 10, 20,
    // 20] into [9, 9, 22, 22]. Keeping proportions, 10 by 20 fits into 40 by 40 as 20 by 40,
    // centred at x = 10. An arc begins its own sub-path: a line of 1 and a half circle of 15.7
    // round to 17, with no connecting line. Closing two sides of 10 adds a diagonal of 14.1,
    // giving 34.
    for (const auto& [code, expression, expected] :
         { Case { "p.addRectangle ([10, 10, 20, 20]); p.clear();", "p.getBounds (1.0)", "[0.0, 0.0, 0.0, 0.0]" },
           Case { "p.startNewSubPath (Math.sqrt (-1), 5); p.lineTo (10, 10);", "p.getBounds (1.0)", "[0.0, 5.0, 10.0, 5.0]" },
           Case { "p.addRectangle ([10, 10, 20, 20]);", "p.getBounds (2)", "[20.0, 20.0, 40.0, 40.0]" },
           Case { "p.addRectangle ([0, 0, 10, 10]);", "p.getLength()", "40.0" },
           Case { "p.addRectangle ([0, 0, 10, 10]);", "[p.contains ([5, 5]), p.contains ([20, 5])]", "[true, false]" },
           Case { "p.addRectangle ([0, 0, 10, 10]);", "p.getPointOnPath (15)", "[5.0, 0.0]" },
           Case { "p.addPolygon ([50, 50], 1, 10, 0);", "p.getBounds (1)", "[0.0, 0.0, 0.0, 0.0]" },
           Case { "p.addPolygon ([50, 50], 3, 10, 0);", "p.getBounds (1)[1]", "40.0" },
           Case { "p.addStar ([50, 50], 1, 5, 10, 0);", "p.getBounds (1)", "[0.0, 0.0, 0.0, 0.0]" },
           Case { "p.addRectangle ([0, 0, 100, 100]);", "p.getIntersection ([-10, 50], [50, 50], false)", "[50.0, 50.0]" },
           Case { "p.addRectangle ([0, 0, 100, 100]);", "p.getIntersection ([-10, 50], [50, 50], true)[0]", "-10.0" },
           Case { "p.addRectangle ([0, 0, 100, 100]);", "p.getIntersection ([10, 10], [20, 20], true)", "false" },
           Case { "p.addRectangle ([10, 10, 20, 20]);", "p.createStrokedPath (2, []).getBounds (1)", "[9.0, 9.0, 22.0, 22.0]" },
           Case { "p.addRectangle ([40, 40, 1, 1]);", "p.createStrokedPath ({ Thickness: 0.5 }, [0, 0]).getBounds (1)[0]", "39.75" },
           Case { "p.addRectangle ([10, 10, 20, 20]);", "p.createStrokedPath (2, [4, 4]).getBounds (1)", "[9.0, 9.0, 22.0, 22.0]" },
           Case { "p.startNewSubPath (0, 0); p.lineTo (100, 0);", "p.createStrokedPath (2, [10, 0, 5, 5]).contains ([12, 0])", "true" },
           Case { "p.cubicTo ([1], 5, 10, 10); p.addTriangle ([0, 0], [3], {}); p.addQuadrilateral (1, 2, 3, [4, 4]);", "p.getBounds (1)",
                  "[0.0, 0.0, 10.0, 10.0]" },
           Case { "p.addRoundedRectangleCustomisable ([0, 0, 10, 10], [2], [true]);", "p.getBounds (1)", "[0.0, 0.0, 10.0, 10.0]" },
           Case { "p.addRectangle ([1, 2, 3, 4]); var q = Content.createPath(); q.fromString (p.toString());", "q.getBounds (1)",
                  "[1.0, 2.0, 3.0, 4.0]" },
           Case { "p.addRectangle ([1, 2, 3, 4]); p.loadFromData (5);", "p.getBounds (1)", "[1.0, 2.0, 3.0, 4.0]" },
           Case { "p.startNewSubPath (0, 5); p.lineTo (10, 5); p.scaleToFit (20, 30, 40, 50, false);", "p.getBounds (1)",
                  "[20.0, 30.0, 40.0, 0.0]" },
           Case { "p.startNewSubPath (5, 5); p.scaleToFit (20, 30, 40, 50, false);", "p.getBounds (1)", "[20.0, 30.0, 0.0, 0.0]" },
           Case { "p.addArc ([0, 0, 10, 10], 0, Math.PI); var b = p.getBounds (1);",
                  "[Math.round (b[0]), Math.round (b[1]), Math.round (b[2]), Math.round (b[3])]", "[5, 0, 5, 10]" },
           Case { "p.addArc ([0, 0, 10, 10], Math.sqrt (-1), Math.PI); var b = p.getBounds (1);",
                  "[Math.round (b[0]), Math.round (b[1]), Math.round (b[2]), Math.round (b[3])]", "[5, 0, 5, 10]" },
           Case { "p.startNewSubPath (0, 0); p.lineTo (0, 1); p.addArc ([0, 0, 10, 10], 0, Math.PI);", "Math.round (p.getLength())",
                  "17" },
           Case { "p.addRectangle ([0, 0, 10, 20]); p.scaleToFit (0, 0, 40, 40, false);", "p.getBounds (1)", "[0.0, 0.0, 40.0, 40.0]" },
           Case { "p.addRectangle ([0, 0, 10, 20]); p.scaleToFit (0, 0, 40, 40, true);", "p.getBounds (1)", "[10.0, 0.0, 20.0, 40.0]" },
           Case { "p.startNewSubPath (0, 0); p.lineTo (100, 0);", "p.createStrokedPath (2, [10, 90]).getBounds (1)", "[0.0, -1.0, 100.0, 2.0]" },
           Case { "p.startNewSubPath (0, 0); p.quadraticTo (50, 100, 100, 0); var b = p.createStrokedPath (2, []).getBounds (1);",
                  "[b[1] < 0, Math.round (b[1] + b[3])]", "[true, 100]" },
           Case { "p.startNewSubPath (0, 0); p.lineTo (100, 0);", "p.createStrokedPath (2, [10, 90]).contains ([50, 0])", "false" },
           Case { "p.startNewSubPath (0, 0); p.lineTo (10, 0); p.lineTo (10, 10);", "Math.round (p.getLength())", "20" },
           Case { "p.startNewSubPath (0, 0); p.lineTo (10, 0); p.lineTo (10, 10); p.closeSubPath();", "Math.round (p.getLength())", "34" },
           Case { "p.startNewSubPath (0, 0); p.quadraticTo (5, 10, 10, 0);", "[p.contains ([5, 4]), p.contains ([5, 6])]", "[true, false]" },
           Case { "p.addEllipse ([0, 0, 10, 20]);", "[p.contains ([5, 10]), p.contains ([1, 1]), p.contains ([5, 19.5])]", "[true, false, true]" },
           Case { "p.addRoundedRectangle ([0, 0, 20, 20], 5);", "[p.contains ([0.5, 0.5]), p.contains ([19.5, 19.5]), p.contains ([10, 0.5])]",
                  "[false, false, true]" },
           Case { "p.addRoundedRectangleCustomisable ([0, 0, 20, 20], [5, 5], [true, true, false, false]);",
                  "[p.contains ([0.5, 0.5]), p.contains ([19.5, 0.5]), p.contains ([0.5, 19.5]), p.contains ([19.5, 19.5])]",
                  "[false, false, true, true]" },
           Case { "p.addRoundedRectangleCustomisable ([0, 0, 20, 20], [5, 5], [false, true, false, false]);",
                  "[p.contains ([0.5, 0.5]), p.contains ([19.5, 0.5]), p.contains ([0.5, 19.5]), p.contains ([19.5, 19.5])]",
                  "[true, false, true, true]" },
           Case { "p.addRoundedRectangleCustomisable ([0, 0, 40, 20], [10, 2], [true, true, true, true]);",
                  "[p.contains ([0.5, 1.5]), p.contains ([1.5, 0.5])]", "[true, false]" },
           Case { "p.addArrow ([0, 50], [100, 50], 2, 10, 20);", "p.getBounds (1)", "[0.0, 45.0, 100.0, 10.0]" },
           Case { "p.addArrow ([0, 50], [100, 50], 2, 10, 20);", "[p.contains ([50, 50]), p.contains ([50, 52]), p.contains ([85, 53])]",
                  "[true, false, true]" },
           Case { "p.addRectangle ([0, 0, 20, 20]); p.roundCorners (5);", "[p.contains ([0.5, 0.5]), p.contains ([10, 10]), p.contains ([10, 0.5])]",
                  "[false, true, true]" } })
    {
        // All rows share p, so it is emptied first; otherwise the shapes of earlier rows would add
        // to the bounds and lengths.
        run ("p.clear();" + juce::String (code));
        EXPECT_EQ (json (expression), expected) << code << " " << expression;
    }
}

TEST_F (Paths, LoadFromTheirStreamFormOrAnotherPath)
{
    juce::Path source;
    source.addRectangle (5.0f, 6.0f, 7.0f, 8.0f);
    // Even-odd winding is not the default of a path, so finding it in the loaded copies proves
    // that it travelled with the data.
    source.setUsingNonZeroWinding (false);

    juce::MemoryOutputStream stream;
    source.writePathToStream (stream);
    const auto bytes = stream.getMemoryBlock();

    juce::StringArray numbers;

    // The first number is raised by 256 to lie outside a byte's range: a byte of 122 would be
    // passed as 378, and 378 - 256 is 122 again.
    for (size_t i = 0; i < bytes.getSize(); ++i)
        numbers.add (juce::String ((int) (juce::uint8) bytes[i] + (i == 0 ? 256 : 0))); // only the low eight bits count

    // The same path arrives as Base64 text, as an array of byte values and as another path object.
    // The path named broken holds a rectangle before it loads, so its being empty afterwards shows
    // that an array replaces the old content even when its data is cut short.
    compile (
        "const var fromText = Content.createPath(); fromText.loadFromData ('" + juce::Base64::toBase64 (bytes.getData(), bytes.getSize())
        + "');\nconst var fromBytes = Content.createPath(); fromBytes.loadFromData ([" + numbers.joinIntoString (", ")
        + "]);\nconst var copy = Content.createPath(); copy.loadFromData (fromBytes);"
          "const var broken = Content.createPath(); broken.addRectangle ([0, 0, 1, 1]); broken.loadFromData ([109, 0, 0, 0, 0, 7, 108]);");

    for (const auto* name : { "fromText", "fromBytes", "copy" })
    {
        EXPECT_EQ (pathOf (name).getBounds(), source.getBounds()) << name;
        EXPECT_FALSE (pathOf (name).isUsingNonZeroWinding()) << name;
    }

    EXPECT_TRUE (pathOf ("broken").isEmpty()) << "an unknown byte ends the path";
}

TEST_F (Paths, AreCopiedWhenTheyAreDrawn)
{
    // Shape is cleared inside the routine, before the recording is rendered, so the first two
    // drawings only appear if their actions hold copies. After that, the fill with an area is
    // dropped for the empty path, while the last call is still recorded because 5 is no area.
    const auto image = paint (R"(g.fillAll (0xFF000000);
                                 g.setColour (0xFFFF0000);
                                 g.fillPath (Shape, [0, 0, 50, 50]);
                                 g.setColour (0xFF00FF00);
                                 g.drawPath (Shape, [50, 50, 40, 40], { Thickness: 4 });
                                 Shape.clear();
                                 g.fillPath (Shape, [0, 50, 50, 50]);
                                 g.drawPath (Shape, 5, 1);)",
                              100, 100, "const var Shape = Content.createPath(); Shape.addTriangle ([0, 0], [10, 0], [0, 10]);");
    savePicture (image, "PathsDrawn");

    // The triangle is stretched five times to fill 50 by 50, with its slanted edge where x + y =
    // 50. The point (5, 5) lies inside; (45, 45) lies beyond the edge and keeps the black
    // background.
    EXPECT_EQ (pixel (image, 5, 5), juce::Colours::red) << "fitted into the area";
    EXPECT_EQ (pixel (image, 45, 45), juce::Colours::black);
    // The outline's left side is centred on x = 50 and 4 thick, so it covers 48 to 52.
    EXPECT_EQ (pixel (image, 51, 70), juce::Colour (0xFF00FF00));
    EXPECT_EQ (recorded().joinIntoString (" "), "fillAll setColour fillPath setColour drawPath drawPath")
        << "an empty path is only drawn where no area is given";
}

TEST_F (Paths, SvgDrawsOnceItHasBeenParsed)
{
    const juce::String svg (
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#FF0000"/></svg>)");
    juce::MemoryBlock compressed;
    // createSVG takes compressed text in Base64, so the markup is packed here first; without it
    // the rest of the test has nothing to draw.
    ASSERT_TRUE (zstd::ZCompressor<>().compressStringToMemoryBlock (svg, compressed).wasOk());

    // The upper half draws at full opacity and the lower at half, so one image shows both the
    // fitting and the opacity. The number in the last call leaves a soft error instead of stopping
    // the routine.
    compilePanel (R"(g.drawSVG (Drawing, [0, 0, 100, 50], 1.0);
                     g.drawSVG (Drawing, [0, 50, 100, 50], 0.5);
                     g.drawSVG (Nothing, [0, 0, 100, 100], 1.0);
                     g.drawSVG (5, [0, 0, 10, 10], 1.0);)",
                  100, 100,
                  "const var Drawing = Content.createSVG ('" + juce::Base64::toBase64 (compressed.getData(), compressed.getSize())
                      + "'); const var Nothing = Content.createSVG ('');");

    EXPECT_EQ (pixel (paint(), 50, 25).getAlpha(), 0) << "not parsed yet";
    // Lets the queued parsing finish. Without this step the second paint would come out as blank
    // as the first.
    pumpPending();

    const auto image = paint();
    savePicture (image, "PathsSvg");
    // A square of 10 by 10 grows to the height of 50 and is centred in the width of 100, so it
    // covers x from 25 to 75. That puts 50 inside and 10 outside.
    EXPECT_EQ (pixel (image, 50, 25), juce::Colours::red) << "the square fits the height, in the middle";
    EXPECT_EQ (pixel (image, 10, 25).getAlpha(), 0);
    // Half of 255 is 127.5; the tolerance leaves room for rounding while blending.
    EXPECT_NEAR (pixel (image, 50, 75).getAlpha(), 128, 2);
    EXPECT_EQ (module->softErrors, juce::StringArray ("not a SVG object"));
}
} // namespace
} // namespace vexa::test
