#pragma once

#include "core/controller/MainController.h"

namespace vexa
{
/** A service that holds back controls which name a custom automation slot before the script has defined any. */
class DeferredAutomationConnections : private PooledUIUpdater::SimpleTimer
{
public:
    explicit DeferredAutomationConnections (MainController*);
    ~DeferredAutomationConnections() override;

    /** The function is called with the control on the message thread once there are slots, if the control still exists. */
    template <typename Control, typename Function>
    void add (Control& control, Function&& connect)
    {
        enqueue (std::make_unique<SafeLambda<Control>> (control, std::forward<Function> (connect)));
    }

private:
    using Call = std::unique_ptr<SafeLambdaBase<>>;

    void enqueue (Call);
    void timerCallback() override;

    MainController& controller;
    std::mutex lock;
    std::vector<Call> calls;
};
} // namespace vexa
