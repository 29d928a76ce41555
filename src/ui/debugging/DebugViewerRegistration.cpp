#include "ui/debugging/DebugViewerRegistration.h"

#include "core/controller/MainController.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "ui/debugging/FixObjectStackViewer.h"
#include "ui/widgets/controls/DebugViewerTable.h"

namespace vexa
{
void registerDebugViewers()
{
    DebugViewerTable::getInstance().registerViewer (
        "FixObjectStack",
        [] (DebugableObjectBase& object, const juce::String& expression, ApiProviderBase::Holder* holder) -> std::unique_ptr<juce::Component>
        {
            auto* stack = dynamic_cast<fixobj::Stack*> (&object);

            if (stack == nullptr)
                return nullptr;

            auto* processor = dynamic_cast<JavascriptProcessor*> (holder);
            auto* updater = processor != nullptr ? processor->getScriptController().getGlobalUIUpdater() : nullptr;
            return std::make_unique<fixobj::Stack::Viewer> (*stack, expression, holder, updater);
        });
}
} // namespace vexa
