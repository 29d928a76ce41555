/*
 * Turns a script component into the wrapper that displays it, by looking up the component's type
 * name in a fixed table of factory functions.
 */
#include "scripting/rendering/wrappers/Wrappers.h"

namespace vexa
{
std::unique_ptr<ScriptCreatedComponentWrapper> ScriptCreatedComponentWrapper::create (ScriptContentComponent& view,
                                                                                      ScriptComponent& component, int index)
{
    using namespace ScriptCreatedComponentWrappers;

    // The element type comes from makeSliderWrapper, so every factory in the table must share its
    // exact signature. The names are matched whole and with regard to case, so each must equal
    // what getObjectName() yields for its type.
    constexpr std::pair<const char*, decltype (&makeSliderWrapper)> makers[] { { "ScriptSlider", makeSliderWrapper },
                                                                               { "ScriptComboBox", makeComboBoxWrapper },
                                                                               { "ScriptButton", makeButtonWrapper },
                                                                               { "ScriptPanel", makePanelWrapper },
                                                                               { "ScriptImage", makeImageWrapper },
                                                                               { "ScriptLabel", makeLabelWrapper },
                                                                               { "ScriptedViewport", makeViewportWrapper },
                                                                               { "ScriptAudioWaveform", makeAudioWaveformWrapper },
                                                                               { "ScriptTable", makeTableWrapper },
                                                                               { "ScriptSliderPack", makeSliderPackWrapper },
                                                                               { "ScriptFloatingTile", makeFloatingTileWrapper },
                                                                               { "ScriptWebView", makeWebViewWrapper } };

    for (const auto& [type, make] : makers)
    {
        if (component.getObjectName().toString() == type)
        {
            auto wrapper = make (view, component, index);
            // Kept apart from construction: the wrapper is complete here, so the virtual call
            // reaches the derived class's override. Callers receive a wrapper that is already
            // initialised and must not do it again.
            wrapper->initialise();
            return wrapper;
        }
    }

    // A type that is not in the table gives null, so callers have to check the result.
    return nullptr;
}
} // namespace vexa
