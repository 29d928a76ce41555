/*
 * Succeeding means emptying the error text that the manager starts with.
 */
#include "ui/widgets/lottie/RLottieManager.h"

namespace vexa
{
juce::Result RLottieManager::init()
{
    initError.clear();
    return juce::Result::ok();
}
} // namespace vexa
