#pragma once

#include "base/dispatch/SlotSender.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

/** From [x, y, width, height]. */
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
