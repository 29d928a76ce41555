/*
 * Checks when an extra editor component ticks and what is left of it when its node goes. Three
 * editors cover the combinations: node and updater, node only, updater only. The updater alone
 * decides whether an editor ticks, while the node can vanish underneath it.
 */
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/EditorServices.h"
#include "nodes/editor/NodalisExtraComponent.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
/** Counts its ticks. */
struct CountingEditor final : NodalisExtraComponent<NodeBase>
{
    using NodalisExtraComponent::NodalisExtraComponent;

    void timerCallback() override { ++ticks; }

    int ticks = 0;
};

using ExtraComponents = EditorFixture;
} // namespace

TEST_F (ExtraComponents, TicksOnTheUpdaterOnlyAndOutlivesItsObject)
{
    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "gain1") }));
    auto* gain = node ("gain1");
    auto* updater = findUpdater (gain);
    ASSERT_NE (updater, nullptr);

    CountingEditor ticking (gain, updater);
    CountingEditor idle (gain, nullptr);
    CountingEditor empty (nullptr, updater);

    EXPECT_TRUE (ticking.isTimerRunning());
    EXPECT_FALSE (idle.isTimerRunning());
    EXPECT_EQ (empty.getObject(), nullptr);
    EXPECT_EQ (ticking.getObject(), gain);

    ASSERT_TRUE (pumpUntil ([&] { return ticking.ticks > 2; }));
    EXPECT_EQ (idle.ticks, 0);

    // The node goes; the editor stays and goes on ticking, with no object.
    network = nullptr;
    pumpPending();
    EXPECT_EQ (ticking.getObject(), nullptr);
    // Counted after the node has gone, so a further rise can only come from ticks without an
    // object.
    const auto before = ticking.ticks;
    ASSERT_TRUE (pumpUntil ([&] { return ticking.ticks > before; }));
    EXPECT_EQ (idle.ticks, 0);
}
} // namespace vexa::test
