#include "assets/Layout.h"
#include "host/Render.h"
#include "support/MessageLoop.h"
#include "support/SyntheticInput.h"

#include <gtest/gtest.h>

namespace host
{
namespace
{
/** Writes down a gesture on the first parameter as "(0)". */
struct Recorder final : HostedPlugin::Listener
{
    void gestureChanged (int, bool began) override { add (began ? "(" : ")"); }
    void parameterChanged (int index, float) override { add (juce::String (index)); }

    void add (const juce::String& event)
    {
        const std::scoped_lock guard (lock);
        events += event;
    }

    juce::String get()
    {
        const std::scoped_lock guard (lock);
        return events;
    }

    std::mutex lock;
    juce::String events;
};

/** Moves the display's own pointer, so the events reach the binary as a user's do. */
bool dragUpwards (juce::Point<int> from)
{
    juce::ChildProcess pointer;

    return pointer.start ("xdotool mousemove " + juce::String (from.x) + " " + juce::String (from.y)
                          + " mousedown 1 mousemove_relative -- 0 -10 mousemove_relative -- 0 -20 mouseup 1")
           && vexa::test::pumpUntil ([&] { return ! pointer.isRunning(); });
}
} // namespace

TEST (HostWindow, AKnobMovesTheHostsParameterInsideAGesture)
{
    for (const auto format : { Format::vst3, Format::vst2 })
    {
        Recorder recorder;
        const auto plugin = HostedPlugin::load (format);
        prepareSettled (*plugin, 44100.0, 512);
        plugin->setListener (&recorder);

        const auto view = plugin->createView();
        vexa::test::showInWindow (*view);

        // Only the binary knows when its window takes input, so the drag is repeated until it has an effect.
        const auto knob = assets::layout::knobs[0].getBox().toRectangle().getCentre();

        for (int attempt = 0; attempt < 2000 && recorder.get().isEmpty(); ++attempt)
            ASSERT_TRUE (dragUpwards (view->localPointToGlobal (knob)));

        ASSERT_TRUE (vexa::test::pumpUntil ([&] { return recorder.get().endsWith (")"); }));
        EXPECT_TRUE (recorder.get().startsWith ("(0)")) << recorder.get();
        EXPECT_GT (plugin->getParameter (0), 0.32f);
        EXPECT_EQ (view->getLocalBounds(), juce::Rectangle (770, 350));
    }
}
} // namespace host
