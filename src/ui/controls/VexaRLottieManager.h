#pragma once

#include "core/controller/ControlledObject.h"
#include "ui/widgets/lottie/RLottieManager.h"

namespace vexa
{
/** The animation gate of one controller: a service of it, initialised as it is made. */
class VexaRLottieManager final : public RLottieManager, public ControlledObject
{
public:
    /** An error of the initialisation covers the interface, unless an error is shown there already. */
    explicit VexaRLottieManager (MainController*);

    juce::File getLibraryFolder() const override;
};

/** The controller's gate, made on the first call. Any thread. */
juce::WeakReference<RLottieManager> getRLottieManager (MainController&);
} // namespace vexa
