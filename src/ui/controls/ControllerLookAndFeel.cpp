#include "ui/controls/ControllerLookAndFeel.h"

#include "core/controller/FontRegistry.h"
#include "core/controller/MainController.h"

namespace vexa
{
ControllerLookAndFeel::ControllerLookAndFeel (MainController* controller)
{
    auto& registry = controller->getFonts();
    const auto useGlobalFont = [&registry] (ControllerLookAndFeel& self) { self.setMenuFont (registry.getGlobalFont()); };

    // It keeps its own font until a script has chosen one.
    const auto isChosen = registry.getGlobalFont() != FontRegistry().getGlobalFont();
    registry.getGlobalFontBroadcaster().addListener (*this, useGlobalFont, isChosen);
}
} // namespace vexa
