// The guards that other tests rely on must be able to fail.

#include "support/AllocationGuard.h"
#include "support/SyntheticInput.h"
#include "support/TemporaryFolder.h"
#include "support/WaitGuard.h"

#include <gtest/gtest-spi.h>

#include <dlfcn.h>
#include <mutex>
#include <shared_mutex>

namespace vexa::test
{
TEST (AllocationGuard, CatchesAllocatingAndFreeing)
{
    juce::Array<int> array;
    auto object = std::make_unique<int>();

    EXPECT_NONFATAL_FAILURE (
        {
            const AllocationGuard guard;
            array.add (1);
        },
        "allocated or freed");
    EXPECT_NONFATAL_FAILURE (
        {
            const AllocationGuard guard;
            object.reset();
        },
        "allocated or freed");

    void* aligned = nullptr;
    EXPECT_NONFATAL_FAILURE (
        {
            const AllocationGuard guard;
            EXPECT_EQ (posix_memalign (&aligned, 64, 256), 0);
        },
        "allocated or freed");
    free (aligned);

    const AllocationGuard guard;
    array.set (0, 2);
}

TEST (WaitGuard, CatchesALockThatCanBlock)
{
    std::mutex mutex;
    std::shared_mutex shared;

    EXPECT_NONFATAL_FAILURE (
        {
            const WaitGuard guard;
            const std::scoped_lock lock (mutex);
        },
        "can block");
    EXPECT_NONFATAL_FAILURE (
        {
            const WaitGuard guard;
            const std::shared_lock lock (shared);
        },
        "can block");

    // Neither a try nor entering a recursive mutex again can block.
    std::recursive_mutex recursive;
    const std::scoped_lock outer (recursive);
    const WaitGuard guard;
    const std::unique_lock lock (mutex, std::try_to_lock);
    const std::scoped_lock inner (recursive);
    EXPECT_TRUE (lock.owns_lock());
}

TEST (Assertions, FailTheRunningTest) { EXPECT_NONFATAL_FAILURE (jassertfalse, "Assertion failure"); }

TEST (TemporaryHome, HoldsTheDataFolder)
{
    const TemporaryHome home;
    EXPECT_TRUE (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).isAChildOf (home.get()));
}

TEST (WindowMouse, DragsTheControlUnderIt)
{
    juce::Component window;
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    window.setBounds (50, 50, 300, 100);
    window.addAndMakeVisible (slider);
    slider.setBounds (100, 0, 100, 20);
    showInWindow (window);

    WindowMouse (slider).down ({ 10.0f, 10.0f }).drag ({ 50.0f, 10.0f }).up();
    EXPECT_NEAR (slider.getValue(), 5.0, 0.2);
}

#if JUCE_LINUX
TEST (Screen, ARequestNamingAWindowThatHasGoneLeavesTheTestsRunning)
{
    auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE (library, nullptr);

    using Window = unsigned long;
    const auto open = reinterpret_cast<void* (*) (const char*)> (dlsym (library, "XOpenDisplay"));
    const auto queryTree = reinterpret_cast<int (*) (void*, Window, Window*, Window*, Window**, unsigned*)> (dlsym (library, "XQueryTree"));
    const auto sync = reinterpret_cast<int (*) (void*, int)> (dlsym (library, "XSync"));
    const auto close = reinterpret_cast<int (*) (void*)> (dlsym (library, "XCloseDisplay"));

    auto* display = open (nullptr);
    ASSERT_NE (display, nullptr);

    // No client has made this window, so the server answers with BadWindow.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned numChildren = 0;
    EXPECT_EQ (queryTree (display, 0x7ffffff0, &root, &parent, &children, &numChildren), 0);
    sync (display, 0);
    close (display);
}
#endif
} // namespace vexa::test
