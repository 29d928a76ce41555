#include "core/controller/ControlledObject.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "scripting/api/Engine.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa::ScriptingApi
{
namespace
{
/** The name by which a transaction is undone and redone at once on the calling thread; any other waits for the message thread. */
constexpr auto scriptTransaction = "%SCRIPT_TRANSACTION%";

/** A step of the shared undo history whose undo and redo are a script function, called with true to undo. */
class ScriptUndoableAction final : public juce::UndoableAction, public ControlledObject
{
public:
    ScriptUndoableAction (MainController& controller, ScriptHost* host, const juce::var& thisObject, const juce::var& function)
        : ControlledObject (&controller), callback (host, nullptr, function, 1)
    {
        callback.setHighPriority();
        callback.holdCallableStrongly();
        callback.setThisObject (thisObject);
    }

    bool perform() override { return call (false); }
    bool undo() override { return call (true); }
    int getSizeInUnits() override { return 10; }

private:
    /** The message thread leaves the call to the scripting thread; the audio thread never makes it. */
    bool call (bool isUndo)
    {
        if (! callback)
            return false;

        const juce::var argument (isUndo);

        switch (getMainController()->getKillStateHandler().getCurrentThread())
        {
            case TargetThread::MessageThread: callback.callWithOneArg (argument); break;

            case TargetThread::SampleLoadingThread:
            case TargetThread::ScriptingThread:
                if (const auto result = callback.callSynchronously (&argument, 1); result.failed())
                    throw result.getErrorMessage();

                break;

            case TargetThread::AudioThread:
            case TargetThread::AudioExportThread:
            case TargetThread::UnknownThread:
            case TargetThread::Free: break;
        }

        return true;
    }

    WeakCallbackHolder callback;
};

juce::UndoManager& getUndoManager (Engine& engine) { return *engine.controller.getControlUndoManager(); }

/** A script's own transactions run now; the others on the message thread, if the script is still there then. */
void undoOrRedo (Engine& engine, bool isUndo)
{
    auto& undoManager = getUndoManager (engine);
    const auto name = isUndo ? undoManager.getUndoDescription() : undoManager.getRedoDescription();
    const auto step = [isUndo] (juce::UndoManager& manager) { isUndo ? manager.undo() : manager.redo(); };

    if (name == scriptTransaction)
        return step (undoManager);

    juce::MessageManager::callAsync (
        [host = juce::WeakReference<ScriptHost> (engine.getScriptHost()), &undoManager, step]
        {
            if (host != nullptr)
                step (undoManager);
        });
}

void clearUndoHistory (Engine& engine)
{
    auto& undoManager = getUndoManager (engine);

    if (undoManager.isPerformingUndoRedo())
        return engine.reportSoftError ("You can't clear the undo history while performing an undoable operation");

    undoManager.clearUndoHistory();
}

bool performUndoAction (Engine& engine, const juce::var& thisObject, const juce::var& function)
{
    return getUndoManager (engine).perform (new ScriptUndoableAction (engine.controller, engine.getScriptHost(), thisObject, function));
}
} // namespace

void Engine::addUndoMethods()
{
    addMethod ("undo", [] (Engine& engine) { undoOrRedo (engine, true); });
    addMethod ("redo", [] (Engine& engine) { undoOrRedo (engine, false); });
    addMethod<&clearUndoHistory> ("clearUndoHistory");
    addMethod<&performUndoAction> ("performUndoAction");
}
} // namespace vexa::ScriptingApi
