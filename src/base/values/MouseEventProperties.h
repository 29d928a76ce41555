#pragma once

#include <array>

namespace vexa
{
/** The members of the event object that a script's mouse callback is given, in order. */
inline constexpr std::array mouseEventPropertyNames { "mouseDownX",  "mouseDownY", "x",          "y",       "clicked",
                                                      "doubleClick", "rightClick", "mouseUp",    "drag",    "isDragOnly",
                                                      "dragX",       "dragY",      "insideDrag", "hover",   "result",
                                                      "itemText",    "shiftDown",  "cmdDown",    "altDown", "ctrlDown" };
} // namespace vexa
