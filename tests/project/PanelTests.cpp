/*
 * Opens the audio file table in a floating tile on a running plug-in, has its menu load the
 * remaining impulse responses, and checks the texts that the pool gives for each row and for the
 * preview.
 */
#include "frontend/FrontendProcessor.h"
#include "pools/PoolCollection.h"
#include "project/Halvane.h"
#include "support/MessageLoop.h"
#include "ui/panels/modules/ComplexDataEditorPanel.h"
#include "ui/panels/pools/ExternalFileTableBase.h"
#include "ui/tiles/FloatingTile.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
TEST (ProductPanels, TheAudioFileTableListsTheImpulseResponsesWithTheirProperties)
{
    FrontendProcessor plugin { project::describeProduct() };
    plugin.prepareToPlay (44100.0, 512);
    auto& controller = plugin.getMainController();

    FloatingTile root (&controller, nullptr);
    root.setSize (500, 400);
    root.setContent (juce::JSON::parse (R"({ "Type": "AudioFilePool" })"));
    // Casting to a reference throws if the tile made any other kind of panel.
    auto& table = dynamic_cast<AudioFilePoolTable&> (*root.getCurrentFloatingPanel());
    auto& pool = controller.getPools().getAudioFilePool();

    // What the product plays is loaded as it is chosen; the menu loads the rest.
    table.performRowMenuItem (0, 3);
    // Rows arrive while messages are pumped, so the count is awaited and not read once.
    ASSERT_TRUE (pumpUntil ([&] { return table.getNumRows() == 11; })) << table.getNumRows();

    for (int row = 0; row < table.getNumRows(); ++row)
    {
        // Column 1 holds the size in kB; column 2 must begin with a number above zero.
        const auto texts = pool.getEntryTextColumns (row);
        EXPECT_TRUE (texts[1].endsWith ("kB")) << texts.joinIntoString (" | ");
        EXPECT_GT (texts[2].getIntValue(), 0) << texts.joinIntoString (" | ");
    }

    // The preview text is built from a weak handle to the pool's first entry.
    const auto entry = pool.getWeakHandle (pool.getEntryReference (0));
    const auto text = AudioFilePoolTable::PreviewComponent::getMarkdownDescription (entry);
    EXPECT_TRUE (text.contains ("**Reference:** `")) << text;
    EXPECT_TRUE (text.contains ("**Hashcode:** " + juce::String (entry.getRef().getHashCode()))) << text;
}
} // namespace
} // namespace vexa::test
