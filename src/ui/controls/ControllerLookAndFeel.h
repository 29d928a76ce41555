#pragma once

#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"

namespace vexa
{
class MainController;

/** The look that the controls of one plug-in instance share, in its global font. A service of the controller. */
class ControllerLookAndFeel final : public GlobalVexaLookAndFeel
{
public:
    explicit ControllerLookAndFeel (MainController*);

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllerLookAndFeel)
};
} // namespace vexa
