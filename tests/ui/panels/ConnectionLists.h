#pragma once

#include "ui/tiles/panels/PanelWithProcessorConnection.h"

namespace vexa::test
{
/** The entries of a connection panel's module list (child 1), as a change of the module tree fills it, or of its index
    list (child 2), without "Disconnect".
*/
inline juce::StringArray listedIn (PanelWithProcessorConnection& panel, int child)
{
    if (child == 1)
        panel.moduleListChanged (nullptr, MainController::ProcessorChangeHandler::EventType::ModulesChanged);

    juce::StringArray entries;
    auto& selector = dynamic_cast<juce::ComboBox&> (*panel.getChildComponent (child));

    for (int i = 1; i < selector.getNumItems(); ++i)
        entries.add (selector.getItemText (i));

    return entries;
}
} // namespace vexa::test
