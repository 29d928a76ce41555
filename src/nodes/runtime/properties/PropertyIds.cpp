#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis::PropertyIds
{
juce::var Helpers::getDefaultValue (const juce::Identifier& id)
{
    static const std::pair<const juce::Identifier*, juce::var> defaults[] {
        { &Comment, "" },
        { &NodeColour, 0 },
        { &Folded, false },
        { &Expression, "" },
        { &SkewFactor, 1.0 },
        { &StepSize, 0.0 },
        { &Inverted, false },
        { &EmbeddedData, -1 },
        { &Automated, false },
        { &HasTail, true },
        { &SuspendOnSilence, false },
        { &AllowCompilation, false },
        { &AllowPolyphonic, false },
        { &CompileChannelAmount, 2 },
    };

    for (const auto& [key, value] : defaults)
        if (*key == id)
            return value;

    return {};
}
} // namespace nodalis::PropertyIds
