/*
 * Fills the controller's panel registry from a single list of panel types. Each type brings its
 * own key, a static typeId, so a new panel needs its header included here and its name added to
 * the list.
 */
#include "ui/panels/PanelRegistration.h"

#include "core/controller/MainController.h"
#include "ui/panels/docs/MarkdownPreviewPanel.h"
#include "ui/panels/expansions/ExpansionPanels.h"
#include "ui/panels/info/AboutPagePanel.h"
#include "ui/panels/info/InfoPanels.h"
#include "ui/panels/keyboards/MPEPanel.h"
#include "ui/panels/keyboards/MidiKeyboardPanel.h"
#include "ui/panels/midi/MidiPanels.h"
#include "ui/panels/midi/MidiPlayerOverlays.h"
#include "ui/panels/modules/AudioAnalyserPanel.h"
#include "ui/panels/modules/ComplexDataEditorPanel.h"
#include "ui/panels/modules/FilterDisplayPanel.h"
#include "ui/panels/modules/FilterDragOverlay.h"
#include "ui/panels/modules/GlobalConnectorPanel.h"
#include "ui/panels/modules/PlotterPanel.h"
#include "ui/panels/modules/WaterfallComponent.h"
#include "ui/panels/modules/WaveformComponentPanel.h"
#include "ui/panels/pools/ExternalFileTableBase.h"
#include "ui/panels/presets/PresetBrowserPanel.h"
#include "ui/panels/settings/CustomSettingsWindow.h"
#include "ui/panels/tables/TableFloatingTileBase.h"
#include "ui/panels/tools/RLottieDevPanel.h"
#include "ui/tiles/PanelRegistry.h"

namespace vexa
{
namespace
{
// The fold over the comma makes one add() call per type, from left to right: addAll<A, B> becomes
// add<A> (A::typeId), then add<B> (B::typeId). A type without a static typeId does not compile.
template <typename... Panels>
void addAll (PanelRegistry& registry)
{
    (registry.add<Panels> (Panels::typeId), ...);
}
} // namespace

void registerPanels (MainController& controller)
{
    // The key is independent of the class name: MarkdownPreviewPanel is added as "MarkdownPanel",
    // the id its getPanelTypeId() also returns. Renaming a class leaves its key alone, changing
    // its typeId does not.
    addAll<MidiKeyboardPanel, PresetBrowserPanel, CustomSettingsWindowPanel, TooltipPanel, PerformanceLabelPanel, Note, PlotterPanel,
           TableEditorPanel, SliderPackPanel, FilterDisplayPanel, AhdsrGraphPanel, AudioAnalyserPanel, AboutPagePanel, MarkdownPreviewPanel,
           RLottieDevPanel, ActivityLedPanel, MatrixPeakMeter, MidiChannelPanel, MidiSourcePanel, ImagePoolTable, AudioFilePoolTable,
           SampleMapPoolTable, MidiFilePoolTable, FilterDragOverlay::Panel, MidiOverlayPanel, MidiLearnPanel,
           FrontendMacroPanel, MPEPanel, WaterfallComponent::Panel, WaveformComponentPanel,
           GlobalConnectorPanel, ExpansionEditBar> (controller.getService<PanelRegistry>());
}
} // namespace vexa
