#pragma once

#include "core/controller/MainController.h"

namespace vexa
{
/** While one exists, master effects follow their bypass flag at once instead of fading. A preset is restored inside one. */
class ScopedSoftBypassDisabler
{
public:
    explicit ScopedSoftBypassDisabler (MainController* mainController)
        : controller (*mainController), wasEnabled (controller.shouldUseSoftBypassRamps())
    {
        controller.setUseSoftBypassRamps (false);
    }

    ~ScopedSoftBypassDisabler() { controller.setUseSoftBypassRamps (wasEnabled); }

private:
    MainController& controller;
    const bool wasEnabled;

    JUCE_DECLARE_NON_COPYABLE (ScopedSoftBypassDisabler)
};
} // namespace vexa
