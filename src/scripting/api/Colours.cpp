/*
 * Fills a script object with named colours as constants and with functions that compute colours.
 * Most of the functions read a script value with colourFromVar, apply one juce::Colour operation
 * and pack the result into an int with toScript; toVec4 and fromVec4 convert to and from an array
 * of four numbers instead. Amounts pass through a limiting function before JUCE sees them. Nothing
 * here keeps state, so the functions may be called in any order.
 */
#include "scripting/api/Colours.h"

#include "base/values/FloatSanitizers.h"
#include "base/values/ScriptColour.h"

namespace vexa::ScriptingApi
{
namespace
{
// The constructor splits this text at whitespace, so each literal but the last must end in a
// space. Without it two names would join into one that JUCE does not know, and that joined name
// would become a constant of value 0.
constexpr auto colourNames =
    "aliceblue antiquewhite aqua aquamarine azure beige bisque black blanchedalmond blue blueviolet "
    "brown burlywood cadetblue chartreuse chocolate coral cornflowerblue cornsilk crimson cyan darkblue darkcyan darkgoldenrod darkgrey "
    "darkgreen darkkhaki darkmagenta darkolivegreen darkorange darkorchid darkred darksalmon darkseagreen darkslateblue darkslategrey "
    "darkturquoise darkviolet deeppink deepskyblue dimgrey dodgerblue firebrick floralwhite forestgreen fuchsia gainsboro gold goldenrod "
    "grey green greenyellow honeydew hotpink indianred indigo ivory khaki lavender lavenderblush lemonchiffon lightblue lightcoral "
    "lightcyan lightgoldenrodyellow lightgreen lightgrey lightpink lightsalmon lightseagreen lightskyblue lightslategrey lightsteelblue "
    "lightyellow lime limegreen linen magenta maroon mediumaquamarine mediumblue mediumorchid mediumpurple mediumseagreen mediumslateblue "
    "mediumspringgreen mediumturquoise mediumvioletred midnightblue mintcream mistyrose navajowhite navy oldlace olive olivedrab orange "
    "orangered orchid palegoldenrod palegreen paleturquoise palevioletred papayawhip peachpuff peru pink plum powderblue purple red "
    "rosybrown royalblue saddlebrown salmon sandybrown seagreen seashell sienna silver skyblue slateblue slategrey snow springgreen "
    "steelblue tan teal thistle tomato turquoise violet wheat white whitesmoke yellow yellowgreen";

// The bits stay as they are, but an opaque colour has its top bit set and so comes out negative:
// opaque red, 0xffff0000, gives -65536.
int toScript (juce::Colour colour) noexcept { return (int) colour.getARGB(); }
using FloatSanitizers::toUnit;

// Large enough to saturate any colour, and small enough for JUCE to round.
float toFactor (float value) noexcept { return value > 0.0f ? std::min (value, 1.0e6f) : 0.0f; }

// One body for the operations of juce::Colour that take a single float. The limit is a template
// argument too, so that each registration below states the range its operation needs.
template <auto operation, auto limit>
int change (const juce::var& colour, float amount)
{
    return toScript ((colourFromVar (colour).*operation) (limit (amount)));
}

// A proportion of 0 gives the first colour and 1 the second.
int mix (const juce::var& first, const juce::var& second, float proportion)
{
    return toScript (colourFromVar (first).interpolatedWith (colourFromVar (second), toUnit (proportion)));
}

// Not made from change(), because juce::Colour has two overloads of withAlpha, and the address of
// an overloaded method does not say which one is meant.
int withAlpha (const juce::var& colour, float alpha)
{
    // The cast to a byte needs a product from 0 to 255, so toUnit has to come before the
    // multiplication. An alpha of 0.5 gives 127.5, which rounds to 128.
    return toScript (colourFromVar (colour).withAlpha ((juce::uint8) juce::roundToInt (toUnit (alpha) * 255.0f)));
}

// Alpha comes last here, although it is the top byte of the packed colour: opaque red gives 1, 0,
// 0, 1.
juce::var toVec4 (const juce::var& value)
{
    const auto colour = colourFromVar (value);
    return juce::Array<juce::var> { colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha() };
}

int fromVec4 (const juce::var& vector)
{
    // A value that is not an array has size 0, so it ends here as well and gives transparent
    // black.
    if (vector.size() != 4)
        return 0;

    // Takes components from 0 to 1 in the order toVec4 writes them: 0.2 gives the byte 51, and 1
    // gives 255.
    const auto byte = [&] (int index) { return (juce::uint8) juce::roundToInt ((float) (double) vector[index] * 255.0f); };
    return toScript (juce::Colour (byte (0), byte (1), byte (2), byte (3)));
}
} // namespace

Colours::Colours()
{
    // The cast to 64 bits keeps a constant positive: opaque white stays 4294967295, where an int
    // would hold -1.
    addConstant ("transparentBlack", (juce::int64) juce::Colours::transparentBlack.getARGB());
    addConstant ("transparentWhite", (juce::int64) juce::Colours::transparentWhite.getARGB());

    for (const auto& name : juce::StringArray::fromTokens (colourNames, false))
        addConstant (name, (juce::int64) juce::Colours::findColourForName (name, {}).getARGB());

    using juce::Colour;
    // Each function below depends on its arguments alone and changes nothing else; one that does
    // not must not be registered with this flag.
    constexpr auto pure = Purity::Pure;

    addMethod<&withAlpha> ("withAlpha", pure);
    addMethod<&change<&Colour::withHue, toUnit>> ("withHue", pure);
    addMethod<&change<&Colour::withBrightness, toUnit>> ("withBrightness", pure);
    addMethod<&change<&Colour::withSaturation, toUnit>> ("withSaturation", pure);
    // These scale what the colour already has, so their factor may pass 1, which toUnit would not
    // suit: a factor of 2 takes an alpha of 64 to 128, and JUCE stops the result at 255.
    addMethod<&change<&Colour::withMultipliedAlpha, toFactor>> ("withMultipliedAlpha", pure);
    addMethod<&change<&Colour::withMultipliedBrightness, toFactor>> ("withMultipliedBrightness", pure);
    addMethod<&change<&Colour::withMultipliedSaturation, toFactor>> ("withMultipliedSaturation", pure);
    addMethod<&mix> ("mix", pure);
    addMethod<&toVec4> ("toVec4", pure);
    addMethod<&fromVec4> ("fromVec4", pure);
}
} // namespace vexa::ScriptingApi
