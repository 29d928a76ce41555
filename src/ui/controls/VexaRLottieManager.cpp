#include "ui/controls/VexaRLottieManager.h"

#include "base/platform/Platform.h"
#include "core/controller/MainController.h"

namespace vexa
{
VexaRLottieManager::VexaRLottieManager (MainController* controller) : ControlledObject (controller)
{
    // Made under the lock of the controller's services, so no two threads make the reference's master at once.
    const juce::WeakReference<RLottieManager> master (this);

    if (init(); getInitError().isNotEmpty())
    {
        const auto shown = controller->getLastOverlayMessage();

        if (! shown || shown->state != OverlayMessageBroadcaster::CustomErrorMessage)
            controller->sendOverlayMessage (OverlayMessageBroadcaster::CustomErrorMessage, getInitError());
    }
}

juce::File VexaRLottieManager::getLibraryFolder() const { return platform::getSharedLibraryFolder(); }

juce::WeakReference<RLottieManager> getRLottieManager (MainController& controller)
{
    return &controller.getService<VexaRLottieManager>();
}
} // namespace vexa
