#pragma once

#include "core/controller/Dispatchable.h"
#include "core/controller/MainController.h"
#include "core/controller/SafeFunctionCall.h"

namespace vexa
{
/** Adds and removes modules in silence on the loading thread, and does what the interface needs afterwards on the message thread. */
class MainController::GlobalAsyncModuleHandler
{
public:
    using Insertion = std::function<void (std::unique_ptr<Processor>)>;
    using Removal = std::function<std::unique_ptr<Processor> (Processor*)>;

    explicit GlobalAsyncModuleHandler (MainController&);
    ~GlobalAsyncModuleHandler();

    /** The function puts the module into its chain. On the scripting thread it runs at once. */
    void addAsync (std::unique_ptr<Processor>, Insertion);

    /** The function takes the module out of its chain and hands it over. Without one, the module has left its chain
        already and the handler takes it over. */
    void removeAsync (Processor*, Removal);

    /** Deletes a module that has left the tree, on the message thread. */
    void removeAsync (std::unique_ptr<Processor>);

    /** Deletes the modules that are still waiting for that. */
    void deletePendingModules();

private:
    /** Null once it has been deleted. */
    Processor* findPendingDeletion (const Dispatchable*);
    void deleteModule (const Processor*);

    MainController& controller;
    std::mutex lock;
    std::vector<std::unique_ptr<Processor>> pendingDeletion;
};
} // namespace vexa
