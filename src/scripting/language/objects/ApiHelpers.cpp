/*
 * Converts script values into native geometry, keys, strokes and notification modes, and turns
 * some of them back. Numbers pass through toSafeInt() or toSafeFloat() before they reach a native
 * type, so odd input still ends as a usable value. The array readers check the shape first and
 * give a zeroed value if it is wrong. The name and key readers write to the result just when they
 * fail. No state is kept between calls.
 */
#include "scripting/language/objects/ApiHelpers.h"

#include "base/values/FloatSanitizers.h"

#include <cmath>
#include <limits>

namespace vexa::ApiHelpers
{
namespace
{
using Flags = juce::Justification;

// Both the lookup and the list of names read this table, so a new row serves both, and the list
// keeps this order.
constexpr std::pair<const char*, int> justifications[] { { "left", Flags::left },
                                                         { "right", Flags::right },
                                                         { "top", Flags::top },
                                                         { "bottom", Flags::bottom },
                                                         { "centred", Flags::centred },
                                                         { "centredTop", Flags::centredTop },
                                                         { "centredBottom", Flags::centredBottom },
                                                         { "topLeft", Flags::topLeft },
                                                         { "topRight", Flags::topRight },
                                                         { "bottomLeft", Flags::bottomLeft },
                                                         { "bottomRight", Flags::bottomRight } };

void fail (juce::Result* result, const juce::String& message)
{
    if (result != nullptr)
        *result = juce::Result::fail (message);
}

// Writes the result on success too, so a failure already in it is replaced by ok; fail() touches
// it just to report one.
bool checkArray (const juce::var& value, int size, const char* notAnArray, const char* wrongSize, juce::Result* result)
{
    const auto fits = value.isArray() && value.size() == size;

    if (result != nullptr)
        *result = fits ? juce::Result::ok() : juce::Result::fail (value.isArray() ? wrongSize : notAnArray);

    return fits;
}

bool checkRectangle (const juce::var& value, juce::Result* result)
{
    return checkArray (value, 4, "Rectangle data is not an array", "Rectangle array needs 4 elements", result);
}

// The narrowing to float comes first, so whatever it makes of a double too large for a float is
// sanitised as well.
float toSafeFloat (const juce::var& value)
{
    auto number = (float) value;
    return FloatSanitizers::sanitizeFloatNumber (number);
}

// An unknown or missing name is -1 in the search and becomes 0, so the first style in a list is
// the default.
int indexOfStyle (const juce::var& name, const juce::StringArray& styles) { return std::max (0, styles.indexOf (name.toString())); }
} // namespace

// " -42abc" gives -42 and "12.9" gives 12. A plus sign is not skipped, so "+5" has no leading
// digits and gives 0.
juce::int64 readWholeNumber (const juce::String& text) noexcept
{
    constexpr auto largest = (juce::uint64) std::numeric_limits<juce::int64>::max();
    auto character = text.getCharPointer().findEndOfWhitespace();
    const auto isNegative = *character == '-';

    if (isNegative)
        ++character;

    juce::uint64 magnitude = 0;

    for (; *character >= '0' && *character <= '9'; ++character)
    {
        const auto digit = (juce::uint64) (*character - '0');

        // Tests before multiplying, so the magnitude never passes the largest value. With
        // 922337203685477580 read so far, a 7 still fits exactly, but for an 8 the limit is
        // 922337203685477579 and the number is held at the end of its sign. For a negative number
        // that end is the exact answer.
        if (magnitude > (largest - digit) / 10)
            return isNegative ? std::numeric_limits<juce::int64>::min() : std::numeric_limits<juce::int64>::max();

        magnitude = magnitude * 10 + digit;
    }

    return isNegative ? -(juce::int64) magnitude : (juce::int64) magnitude;
}

int roundToSafeInt (double number) noexcept
{
    // Halves go to the even neighbour; only what still lies outside the range after rounding is held at its ends.
    constexpr auto wellOutside = 4294967296.0;
    // 2.5 becomes 2 and 3.5 becomes 4 in the default rounding mode. A NaN fails the comparison, so
    // it goes on unrounded and toSafeInt() makes it 0.
    return toSafeInt (std::abs (number) < wellOutside ? std::nearbyint (number) : number);
}

dispatch::DispatchType getDispatchTypeFromVar (const juce::var& value, bool mayBeNoNotification)
{
    switch (toSafeInt (value))
    {
        case asyncNotification: return dispatch::DispatchType::async;
        case asyncHiPriorityNotification: return dispatch::DispatchType::asyncHiPriority;
        // 911 has no case of its own: it is a true value and so ends here as sync, just as a plain
        // true does.
        default:
            return value                 ? dispatch::DispatchType::sync
                   : mayBeNoNotification ? dispatch::DispatchType::none
                                         : dispatch::DispatchType::async;
    }
}

// Not an exact inverse of the reader: send becomes true, which reads back as sync, and none
// becomes false, which reads back as none only if the caller allows that answer.
juce::var getVarFromDispatchType (dispatch::DispatchType type)
{
    switch (type)
    {
        case dispatch::DispatchType::send: return true;
        case dispatch::DispatchType::sync: return syncNotification;
        case dispatch::DispatchType::async: return asyncNotification;
        case dispatch::DispatchType::asyncHiPriority: return asyncHiPriorityNotification;
        default: return false;
    }
}

juce::Rectangle<int> getIntRectangleFromVar (const juce::var& value, juce::Result* result)
{
    if (! checkRectangle (value, result))
        return {};

    const auto safe = [&value] (int index)
    {
        auto number = (double) value[index];
        // toSafeInt() alone would hold an infinity at the end of the range, so it is made 0 here.
        // A finite 1e12 is still held at 2147483647, and -3.9 is cut to -3.
        return std::isfinite (number) ? toSafeInt (number) : 0;
    };

    return { safe (0), safe (1), safe (2), safe (3) };
}

juce::Rectangle<float> getRectangleFromVar (const juce::var& value, juce::Result* result)
{
    if (! checkRectangle (value, result))
        return {};

    return { toSafeFloat (value[0]), toSafeFloat (value[1]), toSafeFloat (value[2]), toSafeFloat (value[3]) };
}

juce::var rectangleToVar (juce::Rectangle<float> area)
{
    return juce::Array<juce::var> { area.getX(), area.getY(), area.getWidth(), area.getHeight() };
}

juce::Point<float> getPointFromVar (const juce::var& value, juce::Result* result)
{
    if (! checkArray (value, 2, "Point is not an array", "Point array needs 2 elements", result))
        return {};

    return { toSafeFloat (value[0]), toSafeFloat (value[1]) };
}

juce::var pointToScriptArray (juce::Point<float> point) { return juce::Array<juce::var> { point.x, point.y }; }

juce::Justification getJustificationFromName (const juce::String& wanted, juce::Result* result)
{
    // The match is exact, including case: "Left" is not found, so it reports a failure and yields
    // centred.
    for (const auto& [name, flags] : justifications)
        if (wanted == name)
            return flags;

    fail (result, "Justification not found: " + wanted);
    return Flags::centred;
}

juce::StringArray justificationNameList()
{
    juce::StringArray names;

    for (const auto& justification : justifications)
        names.add (justification.first);

    return names;
}

juce::KeyPress keyPressFromVar (const juce::var& value, juce::Result* result)
{
    using Modifiers = juce::ModifierKeys;

    if (value.isString())
    {
        const auto key = juce::KeyPress::createFromDescription (value.toString());

        // A failure needs both to be absent: a description that yields a modifier without a key
        // code is accepted. The key is returned either way, so the result is what tells the
        // caller.
        if (key.getKeyCode() == 0 && ! key.getModifiers().isAnyModifierKeyDown())
            fail (result, "not a valid key press");

        return key;
    }

    if (value.getDynamicObject() == nullptr)
    {
        fail (result, "invalid keypress information, use a JSON or a string");
        return {};
    }

    // Either property sets both flags. They are the same bit on Windows and Linux but differ on
    // macOS.
    const auto modifiers = (value["shift"] ? Modifiers::shiftModifier : 0) | (value["alt"] ? Modifiers::altModifier : 0)
                           | (value["cmd"] || value["ctrl"] ? Modifiers::ctrlModifier | Modifiers::commandModifier : 0);

    const auto keyCode = toSafeInt (value["keyCode"]);

    // A missing "keyCode" also reads as 0. Modifiers do not make up for it here, unlike in a
    // description, and the key is still built and returned.
    if (keyCode == 0)
        fail (result, "not a valid key code");

    return { keyCode, modifiers, value["character"].toString()[0] };
}

juce::PathStrokeType strokeFromScriptValue (const juce::var& value)
{
    using Stroke = juce::PathStrokeType;

    if (value.getDynamicObject() == nullptr)
        return Stroke (toSafeFloat (value));

    // The names must stay in the order of the JUCE enums, because their index is cast to the
    // style. A "Thickness" of 2 with "EndCapStyle" "rounded" gives index 2 for the cap, and the
    // absent joint gives 0, mitered.
    return { toSafeFloat (value["Thickness"]), (Stroke::JointStyle) indexOfStyle (value["JointStyle"], { "mitered", "curved", "beveled" }),
             (Stroke::EndCapStyle) indexOfStyle (value["EndCapStyle"], { "butt", "square", "rounded" }) };
}

juce::StringArray globalObjectNames()
{
    return { "Engine", "Console", "Content", "Colours", "Sampler", "Synth", "Math", "Settings", "Server", "FileSystem", "Message", "Date" };
}
} // namespace vexa::ApiHelpers
