#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/DspNetworkGraphActions.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/NodeLayout.h"

namespace vexa::test
{
using namespace nodalis;

using CanvasTest = EditorFixture;

TEST_F (CanvasTest, ShowsTheRootContainerWithItsChildren)
{
    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "gain1"), makeNode ("core.gain", "gain2") }));
    auto& graph = openEditor();

    auto* root = dynamic_cast<ContainerComponent*> (graph.getRootComponent());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getChildComponents().size(), 2);
    EXPECT_EQ (window->getActionButtons().size(), 24);
}
} // namespace vexa::test
