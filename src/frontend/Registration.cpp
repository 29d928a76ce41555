#include "frontend/Registration.h"

#include "core/controller/MainController.h"
#include "core/processors/registry/ModuleRegistry.h"
#include "frontend/GlobalCableRegistration.h"
#include "modules/effects/EffectModules.h"
#include "modules/hardcoded/HardcodedModules.h"
#include "modules/midi/MidiModules.h"
#include "modules/modulators/ModulatorModules.h"
#include "modules/sampler/SamplerModules.h"
#include "modules/synths/SynthModules.h"
#include "nodes/editor/NodeComponentTable.h"
#include "scripting/graphics/GraphicsRegistration.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/rendering/InterfaceContentPanel.h"
#include "scripting/rendering/SampleMapBrowser.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/debugging/DebugViewerRegistration.h"
#include "ui/controls/XYZSFZProviderEditor.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/style/PathFactory.h"
#include "ui/tiles/ProjectDocDatabaseHolder.h"

namespace vexa
{
void registerRuntime (MainController& controller)
{
    controller.getModuleRegistry().setIconSource ([icons = std::make_shared<ChainBarPathFactory>()] (const juce::String& name)
                                                  { return icons->createPath (name); });
    registerEffectModules (controller.getModuleRegistry());
    registerHardcodedModules (controller.getModuleRegistry());
    registerModulatorModules (controller.getModuleRegistry());
    registerMidiModules (controller.getModuleRegistry());
    registerSynthModules (controller.getModuleRegistry());
    registerSamplerModules (controller);
    registerScriptProcessors (controller);
    registerInterfacePanel (controller);
    registerSampleMapBrowser (controller);
    registerPanels (controller);
    registerXYZProviderEditors();
    registerScriptGraphics (controller);
    registerGlobalCables (controller);
    nodalis::registerNodeComponents();
    registerDebugViewers();

    // The documentation's update window follows the instance's script look like its other dialogs.
    installProjectDocumentation (controller).createDialogLookAndFeel = [&controller] { return createAlertWindowLookAndFeel (controller); };
}
} // namespace vexa
