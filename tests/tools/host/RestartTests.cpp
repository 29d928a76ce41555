// The restarts that the VST3 binary asks its host for while the host loads a preset, as a workstation loads one: the
// component's state, then the controller's, from the host's message thread.

#include "host/Failure.h"
#include "host/Vst3Controller.h"
#include "support/TemporaryFolder.h"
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

/** A workstation's component handler that notes each restart: its flags, its thread and whether it came while the host
    was inside one of its calls that set the state, or from inside the host's run loop. */
class RestartRecorder final : public Vst::IComponentHandler
{
public:
    struct Restart
    {
        int32 flags = 0;
        std::thread::id thread;
        bool duringCall = false, fromRunLoop = false;
    };

    explicit RestartRecorder (const RunLoopFrame& loop) : frame (loop) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        const auto known = FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid);
        *object = known ? static_cast<Vst::IComponentHandler*> (this) : nullptr;
        return known ? kResultOk : kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        const std::lock_guard lock (mutex);
        restarts.push_back ({ flags, std::this_thread::get_id(), inCall.load(), frame.isRunning() });
        arrived.notify_all();
        return kResultOk;
    }

    /** Runs the host's call with the handler knowing that it is inside it. */
    template <typename Call>
    void during (Call&& call)
    {
        inCall = true;
        call();
        inCall = false;
    }

    /** Whether a restart with the flag is among those after the first count. */
    bool hasRestart (size_t after, int32 flag)
    {
        const std::lock_guard lock (mutex);
        return std::any_of (restarts.begin() + (ptrdiff_t) std::min (after, restarts.size()), restarts.end(),
                            [&] (const Restart& r) { return (r.flags & flag) != 0; });
    }

    void waitBriefly()
    {
        std::unique_lock lock (mutex);
        arrived.wait_for (lock, std::chrono::milliseconds (10));
    }

    std::vector<Restart> getRestarts()
    {
        const std::lock_guard lock (mutex);
        return restarts;
    }

private:
    const RunLoopFrame& frame;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Restart> restarts;
    std::atomic<bool> inCall { false };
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

// A workstation may hold a lock of its own across the calls that set the state, and take it again in restartComponent:
// a restart from inside those calls leaves it waiting there for good. The one that comes afterwards tells it that the
// values of the parameters have changed. Without a window, the plug-in's messages run on a thread of its own; with one,
// on the thread that runs the host's loop.
TEST_P (RestartOnPresetLoad, NoRestartComesInsideTheHostsCallsAndOneComesAfterOnTheMessageThread)
{
    const auto presets = std::array { Binary (Format::vst3).getStateWith ({ { "ComboBox1", 5 }, { "WetInKnob", 0.75 } }),
                                      Binary (Format::vst3).getStateWith ({ { "ComboBox1", 9 } }) };

    Vst3Module module;
    const auto instance = module.makeInstance (256);
    RunLoopFrame frame;
    RestartRecorder handler (frame);
    Vst3Controller controller (module, *instance, handler);
    const auto view = GetParam().windowOpen ? std::make_unique<OpenView> (controller.get(), frame) : nullptr;

    std::atomic<bool> stop { false };
    std::atomic<std::thread::id> audioThread;
    std::thread audio;

    if (GetParam().rolling)
        audio = std::thread ([&]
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

    for (int load = 0; load < 4; ++load)
    {
        SCOPED_TRACE ("load " + juce::String (load));
        const auto before = handler.getRestarts().size();
        bool taken = false;

        handler.during ([&] { taken = controller.loadPreset (presets[(size_t) load % presets.size()]); });
        EXPECT_TRUE (taken);

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);

        while (! handler.hasRestart (before, Vst::kParamValuesChanged) && std::chrono::steady_clock::now() < deadline)
        {
            if (view != nullptr)
                frame.runOnce (std::chrono::milliseconds (10));
            else
                handler.waitBriefly();
        }

        EXPECT_TRUE (handler.hasRestart (before, Vst::kParamValuesChanged));
    }

    stop = true;

    if (audio.joinable())
        audio.join();

    const auto restarts = handler.getRestarts();
    ASSERT_FALSE (restarts.empty());
    const auto messageThread = restarts.front().thread;

    for (const auto& restart : restarts)
    {
        SCOPED_TRACE ("flags " + juce::String (restart.flags));
        EXPECT_FALSE (restart.duringCall);
        EXPECT_EQ (restart.thread, messageThread);
        EXPECT_NE (restart.thread, audioThread.load());

        if (view != nullptr)
        {
            EXPECT_EQ (restart.thread, std::this_thread::get_id());
            EXPECT_TRUE (restart.fromRunLoop);
        }
        else
        {
            EXPECT_NE (restart.thread, std::this_thread::get_id());
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Vst3, RestartOnPresetLoad, testing::ValuesIn (cases), [] (const auto& info) { return std::string (info.param.name); });
} // namespace host
