// The calls that the VST3 binary makes into its host's component handler while the host loads presets, as a workstation
// loads one: the component's state, then the controller's, from the host's message thread.

#include "host/Failure.h"
#include "host/Vst3Controller.h"
#include "support/TemporaryFolder.h"
#include "support/TimeLimits.h"
#include "tools/host/BinaryUnderTest.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <gtest/gtest.h>

#include <poll.h>

namespace host
{
namespace
{
using namespace Steinberg;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

/** The frame of a plug-in's window with the host's run loop, as a workstation on Linux lends it: the plug-in's messages
    are then delivered on the thread that runs the loop, which becomes the plug-in's message thread. */
class RunLoopFrame final : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            *object = static_cast<IPlugFrame*> (this);
        else if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
            *object = static_cast<Linux::IRunLoop*> (this);
        else
            *object = nullptr;

        return *object != nullptr ? kResultOk : kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override { return view->onSize (size); }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.push_back ({ handler, fd });
        return kResultOk;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        std::erase_if (handlers, [&] (const auto& h) { return h.first == handler; });
        return kResultOk;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        timers.push_back ({ handler, std::chrono::milliseconds (std::max<Linux::TimerInterval> (1, milliseconds)), Clock::now() });
        return kResultOk;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        std::erase_if (timers, [&] (const auto& t) { return t.handler == handler; });
        return kResultOk;
    }

    /** Waits up to the given time for a descriptor to be readable, and calls the handlers of those that are and of the
        timers that are due. */
    void runOnce (std::chrono::milliseconds wait)
    {
        running = true;
        const auto ready = handlers;
        std::vector<pollfd> fds;

        for (const auto& [handler, fd] : ready)
            fds.push_back ({ fd, POLLIN, 0 });

        poll (fds.data(), (nfds_t) fds.size(), (int) wait.count());

        // A handler may register others or take itself away.
        for (size_t i = 0; i < fds.size(); ++i)
            if ((fds[i].revents & POLLIN) != 0 && std::ranges::find (handlers, ready[i]) != handlers.end())
                ready[i].first->onFDIsSet (ready[i].second);

        for (auto& timer : std::vector (timers))
            if (Clock::now() - timer.last >= timer.interval && std::ranges::any_of (timers, [&] (auto& t) { return t.handler == timer.handler; }))
            {
                std::ranges::find_if (timers, [&] (auto& t) { return t.handler == timer.handler; })->last = Clock::now();
                timer.handler->onTimer();
            }

        running = false;
    }

    /** Whether the calling thread is inside runOnce. */
    bool isRunning() const { return running; }

private:
    using Clock = std::chrono::steady_clock;

    struct Timer
    {
        Linux::ITimerHandler* handler;
        Clock::duration interval;
        Clock::time_point last;
    };

    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> handlers;
    std::vector<Timer> timers;
    std::atomic<bool> running { false };
};

/** A workstation's component handler that notes each call: what it was, its thread, whether it came while the host was
    inside one of its calls that set the state, from inside the host's run loop, or after the host took the handler back. */
class CallRecorder final : public Vst::IComponentHandler
{
public:
    struct Call
    {
        const char* what = "";
        int32 flags = 0;
        std::thread::id thread;
        bool duringCall = false, fromRunLoop = false, afterTakenBack = false;
    };

    explicit CallRecorder (const RunLoopFrame& loop) : frame (loop) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        const auto known = FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid);
        *object = known ? static_cast<Vst::IComponentHandler*> (this) : nullptr;
        return known ? kResultOk : kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return note ("beginEdit"); }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return note ("performEdit"); }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return note ("endEdit"); }
    tresult PLUGIN_API restartComponent (int32 flags) override { return note ("restartComponent", flags); }

    /** Runs the host's call with the handler knowing that it is inside it. */
    template <typename Call>
    void during (Call&& call)
    {
        inCall = true;
        call();
        inCall = false;
    }

    void takenBack() { takenBackYet = true; }
    bool isTakenBack() const { return takenBackYet; }

    /** Whether a value was told to the host inside one of its calls, among the calls after the first count. */
    bool hasEditDuringCall (size_t after)
    {
        const std::lock_guard lock (mutex);
        return std::any_of (calls.begin() + (ptrdiff_t) std::min (after, calls.size()), calls.end(),
                            [&] (const Call& c) { return c.duringCall && std::string_view (c.what) == "performEdit"; });
    }

    /** Whether a restart with the flag is among those after the first count. */
    bool hasRestart (size_t after, int32 flag)
    {
        const std::lock_guard lock (mutex);
        return std::any_of (calls.begin() + (ptrdiff_t) std::min (after, calls.size()), calls.end(),
                            [&] (const Call& c) { return (c.flags & flag) != 0; });
    }

    std::vector<Call> getCalls()
    {
        const std::lock_guard lock (mutex);
        return calls;
    }

private:
    tresult note (const char* what, int32 flags = 0)
    {
        const std::lock_guard lock (mutex);
        calls.push_back ({ what, flags, std::this_thread::get_id(), inCall.load(), frame.isRunning(), takenBackYet.load() });
        return kResultOk;
    }

    const RunLoopFrame& frame;
    std::mutex mutex;
    std::vector<Call> calls;
    std::atomic<bool> inCall { false }, takenBackYet { false };
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

/** The plug-in's window, open in one of the host's for as long as it lives, with the host's run loop lent to it. */
class OpenView
{
public:
    OpenView (Vst::IEditController& controller, RunLoopFrame& frame)
    {
        parent.setSize (400, 300);
        parent.addToDesktop (0);
        parent.setVisible (true);

        view = controller.createView (Vst::ViewType::kEditor);

        if (view == nullptr)
            throw Failure ("the controller makes no view");

        view->setFrame (&frame);

        if (view->attached (parent.getWindowHandle(), kPlatformTypeX11EmbedWindowID) != kResultOk)
            throw Failure ("the view can't be opened in a window of the host's");
    }

    ~OpenView()
    {
        view->removed();
        view->setFrame (nullptr);
        view->release();
    }

private:
    juce::Component parent;
    IPlugView* view = nullptr;
};

struct Case
{
    const char* name;
    bool rolling, windowOpen;
};

void PrintTo (const Case& c, std::ostream* out) { *out << c.name; }

const Case cases[] {
    { "BeforeTheRoll", false, false },
    { "DuringTheRoll", true, false },
    { "BeforeTheRollWithTheWindowOpen", false, true },
    { "DuringTheRollWithTheWindowOpen", true, true },
};
} // namespace

class RestartOnPresetLoad : public testing::TestWithParam<Case>
{
protected:
    const vexa::test::TemporaryHome home;
};

// The interfaces have the component handler called on the host's thread, and a JUCE host that is called from another
// brings the call over to its own message thread, where it comes later, maybe after the instance has gone. A
// workstation may also hold a lock of its own across the calls that set the state, and take it again in
// restartComponent: a restart from inside those calls leaves it waiting there for good. Without a window the plug-in's
// messages run on a thread of its own, so no restart comes: the host is told of each restored value that changes inside
// its call that sets the controller's state. With one, the host's loop runs them, and a restart that tells it the values
// have changed comes from there, after the host's calls. Once the host has taken the handler back, nothing calls it.
TEST_P (RestartOnPresetLoad, TheHandlerIsCalledOnTheHostsThreadAloneRestartedAfterItsStateCallsAndNeverOnceTakenBack)
{
    const auto presets = std::array { Binary (Format::vst3).getStateWith ({ { "ComboBox1", 5 }, { "WetInKnob", 0.75 } }),
                                      Binary (Format::vst3).getStateWith ({ { "ComboBox1", 9 } }) };

    Vst3Module module;
    const auto instance = module.makeInstance (256);
    RunLoopFrame frame;
    CallRecorder handler (frame);
    Vst3Controller controller (module, *instance, handler);
    auto view = GetParam().windowOpen ? std::make_unique<OpenView> (controller.get(), frame) : nullptr;

    std::atomic<bool> stop { false };
    std::atomic<std::thread::id> audioThread;
    std::thread audio;

    if (GetParam().rolling)
        audio = std::thread (
            [&]
            {
                audioThread = std::this_thread::get_id();
                juce::AudioBuffer<float> block (2, 256);

                while (! stop)
                {
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < block.getNumSamples(); ++i)
                            block.setSample (channel, i, 0.1f * std::sin ((float) i * 0.05f));

                    instance->process (block);
                }
            });

    // Making an instance waits for the plug-in's message loop to take the lock that it is made under, so whatever the
    // plug-in had queued before has run by then.
    const auto letThePluginsLoopRun = [&] { module.makeInstance (256).reset(); };

    const auto loadAll = [&]
    {
        for (int load = 0; load < 4; ++load)
        {
            SCOPED_TRACE ("load " + juce::String (load));
            const auto before = handler.getCalls().size();
            bool taken = false;

            handler.during ([&] { taken = controller.loadPreset (presets[(size_t) load % presets.size()]); });
            EXPECT_TRUE (taken);
            EXPECT_EQ (handler.hasEditDuringCall (before), ! handler.isTakenBack());

            for (int index = 0; index < controller.get().getParameterCount(); ++index)
            {
                Vst::ParameterInfo info {};
                controller.get().getParameterInfo (index, info);
                controller.get().setParamNormalized (info.id, (index % 3) / 2.0);
            }

            letThePluginsLoopRun();

            if (view != nullptr)
            {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (vexa::test::scaleTimeLimit (30000));

                while (! handler.hasRestart (before, Vst::kParamValuesChanged) && std::chrono::steady_clock::now() < deadline)
                    frame.runOnce (std::chrono::milliseconds (10));

                EXPECT_TRUE (handler.hasRestart (before, Vst::kParamValuesChanged));
            }
        }
    };

    loadAll();
    view.reset();
    controller.get().setComponentHandler (nullptr);
    handler.takenBack();
    loadAll();
    letThePluginsLoopRun();

    stop = true;

    if (audio.joinable())
        audio.join();

    const auto calls = handler.getCalls();

    if (GetParam().windowOpen)
    {
        EXPECT_FALSE (calls.empty());
    }

    for (const auto& call : calls)
    {
        SCOPED_TRACE (juce::String (call.what) + " with flags " + juce::String (call.flags));
        EXPECT_FALSE (call.afterTakenBack);
        EXPECT_EQ (call.thread, std::this_thread::get_id());
        EXPECT_NE (call.thread, audioThread.load());

        if (std::string_view (call.what) == "restartComponent")
        {
            EXPECT_FALSE (call.duringCall);
            EXPECT_TRUE (call.fromRunLoop);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Vst3, RestartOnPresetLoad, testing::ValuesIn (cases),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace host
