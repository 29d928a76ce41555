#include "ui/panels/PanelRegistration.h"

#include "core/controller/MainController.h"
#include "ui/panels/keyboards/MidiKeyboardPanel.h"
#include "ui/panels/presets/PresetBrowserPanel.h"
#include "ui/panels/settings/CustomSettingsWindow.h"
#include "ui/tiles/PanelRegistry.h"

namespace vexa
{
void registerPanels (MainController& controller)
{
    auto& registry = controller.getService<PanelRegistry>();
    registry.add<MidiKeyboardPanel> (MidiKeyboardPanel::typeId);
    registry.add<PresetBrowserPanel> (PresetBrowserPanel::typeId);
    registry.add<CustomSettingsWindowPanel> (CustomSettingsWindowPanel::typeId);
}
} // namespace vexa
