/*
 * Clicks on a panel whose mouse events feed a broadcaster, first with the source attached and then
 * with it removed, and compares what the broadcaster's listener has written to `heard`.
 */
#include "core/controller/LockFreeDispatcher.h"
#include "scripting/rendering/InterfaceFixture.h"

namespace vexa::test
{
namespace
{
TEST_F (Interface, AMouseEventSourceHearsTheMouseOverItsComponentsUntilItIsRemoved)
{
    open (R"(Content.addPanel ("p", 0, 0);
             const b = Engine.createBroadcaster ({ "id": "mouse", "args": ["component", "event"] });
             b.attachToComponentMouseEvents ("p", "Clicks Only", "src");
             b.addListener ("", "log", function (c, e) { heard.push (c.getId() + (e.clicked ? " click" : e.mouseUp ? " up" : " other")); });)");

    WindowMouse (view()).click ({ 10, 10 });
    EXPECT_TRUE (becomes ("heard", "[p click, p up]"));

    run ("b.removeSource ('src');");
    // The second click goes to controls built after the removal, and a report still arriving would
    // lengthen the list.
    controller.getLockFreeDispatcher().sendPresetLoadMessage (false);
    pumpPending();
    WindowMouse (view()).click ({ 20, 20 });
    pumpPending();
    EXPECT_EQ (evaluate ("heard"), "[p click, p up]");
}
} // namespace
} // namespace vexa::test
