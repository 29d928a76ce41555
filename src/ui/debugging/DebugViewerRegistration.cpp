#include "ui/debugging/DebugViewerRegistration.h"

#include "core/controller/MainController.h"
#include "scripting/objects/ComplexDataReferences.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "ui/debugging/BackgroundTaskViewer.h"
#include "ui/debugging/FFTDebugComponent.h"
#include "ui/debugging/FixObjectStackViewer.h"
#include "ui/debugging/ScriptBroadcasterDisplay.h"
#include "ui/widgets/controls/DebugViewerTable.h"
#include "ui/widgets/editors/ComplexDataEditors.h"

namespace vexa
{
namespace
{
/** The viewer of an object of that type, ticked by the updater of the holder's controller when the holder is a processor. */
template <typename Object, typename Viewer>
void registerViewer (const juce::Identifier& objectName)
{
    DebugViewerTable::getInstance().registerViewer (
        objectName,
        [] (DebugableObjectBase& object, const juce::String& expression, ApiProviderBase::Holder* holder) -> std::unique_ptr<juce::Component>
        {
            auto* shown = dynamic_cast<Object*> (&object);

            if (shown == nullptr)
                return nullptr;

            auto* processor = dynamic_cast<JavascriptProcessor*> (holder);
            auto* updater = processor != nullptr ? processor->getScriptController().getGlobalUIUpdater() : nullptr;
            return std::make_unique<Viewer> (*shown, expression, holder, updater);
        });
}

/** The editor of the data that a slider pack, audio file or ring buffer reference reaches, while that is there. */
std::unique_ptr<juce::Component> createDataEditor (DebugableObjectBase& object, const juce::String&, ApiProviderBase::Holder*)
{
    const auto* reference = dynamic_cast<ScriptingObjects::ScriptComplexDataReferenceBase*> (&object);
    auto editor = reference != nullptr ? makeEditorComponent (reference->getData()) : nullptr;

    if (editor != nullptr)
        editor->setSize (600, 300);

    return editor;
}
} // namespace

void registerDebugViewers()
{
    registerViewer<ScriptingObjects::ScriptBroadcaster, ScriptingObjects::ScriptBroadcaster::Display> ("Broadcaster");
    registerViewer<fixobj::Stack, fixobj::Stack::Viewer> ("FixObjectStack");
    registerViewer<ScriptingObjects::ScriptBackgroundTask, ScriptingObjects::ScriptBackgroundTask::TaskViewer> ("BackgroundTask");
    registerViewer<ScriptingObjects::ScriptFFT, ScriptingObjects::ScriptFFT::FFTDebugComponent> ("FFT");

    // A table reference offers no popup.
    for (const auto* dataObjectName : { "SliderPackData", "AudioFile", "ScriptRingBuffer" })
        DebugViewerTable::getInstance().registerViewer (dataObjectName, &createDataEditor);
}
} // namespace vexa
