#pragma once

#include "base/dispatch/SlotSender.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <concepts>
#include <limits>
#include <utility>

/** The forms in which every script API takes and gives geometry, keys and notification modes. Any thread.
    A reader's failure goes into the result, if one is given.
*/
namespace vexa::ApiHelpers
{
/** The values of a script's SyncNotification, AsyncNotification and AsyncHiPriorityNotification. */
constexpr int syncNotification = 911, asyncNotification = 912, asyncHiPriorityNotification = 913;

/** Any other true value is synchronous. A false one is asynchronous, or no notification where that may be the answer. */
dispatch::DispatchType getDispatchTypeFromVar (const juce::var&, bool mayBeNoNotification);
juce::var getVarFromDispatchType (dispatch::DispatchType);

/** The whole number a script number stands for, cut toward zero. A NaN is 0 and a number past either end of the range
    (an infinity too) is held at that end, so no script value can make the conversion undefined.
*/
template <std::integral Integer = int>
Integer toSafeInt (double number) noexcept
{
    using Limits = std::numeric_limits<Integer>;

    if (std::isnan (number))
        return 0;

    return number <= (double) Limits::min() ? Limits::min() : number >= (double) Limits::max() ? Limits::max() : (Integer) number;
}

/** The whole number in decimals that a text starts with, after any blanks and a minus sign, as var reads a text, but held
    at the ends of the range. 0 where there are no digits.
*/
juce::int64 readWholeNumber (const juce::String&) noexcept;

template <std::integral Integer = int>
Integer toSafeInt (const juce::var& value)
{
    // A whole number converts exactly, and a text by its leading digits; anything else goes through a double, never
    // through the cast inside var.
    if (value.isInt() || value.isInt64() || value.isBool() || value.isString())
    {
        using Limits = std::numeric_limits<Integer>;
        const auto whole = value.isString() ? readWholeNumber (value.toString()) : (juce::int64) value;
        return std::cmp_less (whole, Limits::min()) ? Limits::min() : std::cmp_greater (whole, Limits::max()) ? Limits::max() : (Integer) whole;
    }

    return toSafeInt<Integer> ((double) value);
}

/** The same, rounded to the nearest whole number as juce::roundToInt rounds one within the range. */
int roundToSafeInt (double) noexcept;

/** From [x, y, width, height]. The elements are sanitised: an infinite or NaN one is 0. */
juce::Rectangle<int> getIntRectangleFromVar (const juce::var&, juce::Result* = nullptr);
juce::Rectangle<float> getRectangleFromVar (const juce::var&, juce::Result* = nullptr);
juce::var rectangleToVar (juce::Rectangle<float>);

/** From [x, y]. */
juce::Point<float> getPointFromVar (const juce::var&, juce::Result* = nullptr);
juce::var pointToScriptArray (juce::Point<float>);

juce::Justification getJustificationFromName (const juce::String&, juce::Result* = nullptr);
juce::StringArray justificationNameList();

/** From a description, or an object with "keyCode", "character", "shift", "cmd", "ctrl" and "alt". */
juce::KeyPress keyPressFromVar (const juce::var&, juce::Result* = nullptr);

/** From a thickness, or an object with "Thickness", "JointStyle" and "EndCapStyle". An unknown style is the default one. */
juce::PathStrokeType strokeFromScriptValue (const juce::var&);

juce::StringArray globalObjectNames();
} // namespace vexa::ApiHelpers
