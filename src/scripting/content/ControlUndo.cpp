#include "scripting/content/ControlUndo.h"

#include "base/async/SafeAsyncCall.h"
#include "core/controller/MainController.h"

namespace vexa::ControlUndo
{
namespace
{
/** An action that has been performed already: the undo manager's first call to perform() only records it. */
class PerformedAction final : public juce::UndoableAction
{
public:
    explicit PerformedAction (std::unique_ptr<juce::UndoableAction> performed) : action (std::move (performed)) {}

    bool perform() override { return std::exchange (isRecording, false) || action->perform(); }
    bool undo() override { return action->undo(); }
    int getSizeInUnits() override { return action->getSizeInUnits(); }

private:
    const std::unique_ptr<juce::UndoableAction> action;
    bool isRecording = true;
};
} // namespace

void perform (MainController& controller, std::unique_ptr<juce::UndoableAction> action)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        controller.getControlUndoManager()->perform (action.release());
        return;
    }

    if (! action->perform())
        return;

    // Shared, since a posted function must be copyable; whatever is never recorded is deleted with it.
    const auto recorded = std::make_shared<std::unique_ptr<juce::UndoableAction>> (std::make_unique<PerformedAction> (std::move (action)));

    SafeAsyncCall::callAsync (controller,
                              [recorded] (MainController& target) { target.getControlUndoManager()->perform (recorded->release()); });
}
} // namespace vexa::ControlUndo
