/*
 * Turns an SVG path text per module family into a stroked, rounded outline that can be filled.
 */
#include "core/processors/ModuleSymbols.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
juce::Path createModuleSymbol (ModuleSymbol symbol)
{
    // In the order of ModuleSymbol.
    static constexpr const char* outlines[] {
        "M2 20 H8 V6 H22",
        "M2 12 Q7 -2 12 12 T22 12",
        "M2 20 L7 4 L11 12 H17 L22 20",
        "M6 5 H18 V19 H6 Z M1 9 H6 M1 15 H6 M18 9 H23 M18 15 H23",
        "M6 5 H18 V19 H6 Z M1 12 H6 M18 12 H23",
        "M4 10 H15 V21 H4 Z M7 7 H18 V18 M10 4 H21 V15",
        "M3 5 H21 V19 H3 Z M9 5 V19 M15 5 V19",
        "M8 6 L2 12 L8 18 M16 6 L22 12 L16 18 M14 4 L10 20",
    };

    juce::Path shape;
    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // The enum value is the index, so envelope, with value 2, takes the third text. A new
    // enumerator needs its text at the same place.
    stroke.createStrokedPath (shape, juce::Drawable::parseSVGPath (outlines[(size_t) symbol]));
    return shape;
}
} // namespace vexa
