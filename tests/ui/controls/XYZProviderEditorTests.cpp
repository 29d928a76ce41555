/*
 * Drives the SFZ and sample map provider editors against a real audio buffer slot. Edits go in as
 * file drops, combo box changes or direct loads, and come out as the slot's Base64 string, which
 * holds the provider id in braces followed by the file or map name. An editor is tied to a slot by
 * setEditedObject, which has to follow setXYZProvider, because the editor works with the provider
 * it finds at that moment. The later tests check which sample maps the combo box offers, from an
 * expansion and from a packed pool, and which editor class a slot gets.
 */
#include "modules/sampler/SamplerFixture.h"
#include "pools/PoolFixtures.h"
#include "pools/expansions/ExpansionHandler.h"
#include "support/Painting.h"
#include "ui/controls/XYZSFZProviderEditor.h"
#include "ui/controls/XYZSampleMapProviderEditor.h"
#include "ui/widgets/editors/ComplexDataEditors.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
struct XYZProviderEditorTest : SamplerFixture
{
    // Registering stores factories and creates no provider yet. A provider is made when a test
    // selects one of these ids with setXYZProvider, and the providers of both kinds share the one
    // pool.
    XYZProviderEditorTest()
    {
        buffer.registerXYZProvider ("SFZ", [this] { return new XYZSFZProvider (&controller, pool); });
        buffer.registerXYZProvider ("SampleMap", [this] { return new XYZSampleMapProvider (&controller, pool); });
    }

    // Declared before the buffer, so it is destroyed after it: the factories the buffer holds
    // refer to this member through the captured fixture.
    MultiChannelAudioBuffer::XYZPool::Ptr pool { new MultiChannelAudioBuffer::XYZPool() };
    MultiChannelAudioBuffer buffer;
};

TEST_F (XYZProviderEditorTest, SfzEditorLoadsADroppedInstrumentAndRefusesOtherDrops)
{
    // The region below names this sample, so the file has to exist before the instrument is
    // loaded.
    writeFile ("low.wav");
    const auto sfz = folder / "piano.sfz";
    ASSERT_TRUE (sfz.replaceWithText ("<region> sample=low.wav lokey=0 hikey=63 lovel=0 hivel=127\n"));

    buffer.setXYZProvider ("SFZ");
    XYZSFZProviderEditor editor;
    editor.setEditedObject (&buffer);
    editor.setSize (300, 160);

    // The two areas fill the height of 160: the map runs from 10 to 122, a gap of 10 follows, and
    // the drop target takes 132 to 160.
    EXPECT_EQ (editor.getMapDisplay().getBounds(), juce::Rectangle<int> (0, 10, 300, 112));
    EXPECT_EQ (editor.getDropTarget().getBounds(), juce::Rectangle<int> (0, 132, 300, 28));

    auto& target = editor.getDropTarget();
    const auto other = (folder / "other.sfz").getFullPathName();

    // Three drops to refuse: two files at once although both are .sfz, a single file of another
    // type, and no file.
    for (const auto& files : { juce::StringArray { sfz.getFullPathName(), other }, juce::StringArray { (folder / "low.wav").getFullPathName() },
                               juce::StringArray() })
    {
        EXPECT_FALSE (target.isInterestedInFileDrag (files)) << files.joinIntoString (",");
        // The drop is delivered although the target declined the drag, so filesDropped has to make
        // the same check itself and leave the slot empty.
        target.filesDropped (files, 0, 0);
        EXPECT_EQ (buffer.toBase64String(), "");
    }

    ASSERT_TRUE (target.isInterestedInFileDrag ({ sfz.getFullPathName() }));
    // Entering lights the target. The drop has to put it out again, since no separate exit event
    // is sent here.
    target.fileDragEnter ({ sfz.getFullPathName() }, 0, 0);
    EXPECT_TRUE (target.isHovered());
    target.filesDropped ({ sfz.getFullPathName() }, 0, 0);
    EXPECT_FALSE (target.isHovered());

    EXPECT_EQ (buffer.toBase64String(), "{XYZ::SFZ}" + sfz.getFullPathName());
    ASSERT_NE (buffer.getXYZItems(), nullptr);
    ASSERT_EQ (buffer.getXYZItems()->size(), 1);

    // The map is rebuilt by hand, so that the picture and the path read below show the region just
    // loaded.
    editor.getMapDisplay().rebuild();
    const auto picture = paintToImage (editor);
    savePicture (picture, "XYZSFZProviderEditor");
    const auto map = editor.getMapDisplay().getMapPath().getBounds();
    // The region covers keys 0 to 63, which is 64 of 128. With 3 pixels off each side of the 300
    // the map is 294 wide, so the region has to end before 3 + 147 = 150.
    EXPECT_LT (map.getRight(), 3.0f + 64.0f * 294.0f / 128.0f);
}

// An editor works only with the provider it was given: once the slot has another, it leaves the slot alone.
TEST_F (XYZProviderEditorTest, AnEditorWhoseProviderTheSlotReplacedChangesNothing)
{
    writeFile ("low.wav");
    const auto sfz = folder / "piano.sfz";
    ASSERT_TRUE (sfz.replaceWithText ("<region> sample=low.wav lokey=0 hikey=63\n"));

    buffer.setXYZProvider ("SFZ");
    XYZSFZProviderEditor sfzEditor;
    sfzEditor.setEditedObject (&buffer);

    // The SFZ editor is not told about this switch and still holds the provider it got above.
    buffer.setXYZProvider ("SampleMap");
    XYZSampleMapProviderEditor mapEditor;
    mapEditor.setEditedObject (&buffer);

    sfzEditor.loadFile (sfz);
    EXPECT_EQ (buffer.toBase64String(), "");
    EXPECT_EQ (buffer.getXYZProviderId(), "SampleMap");

    // Now the roles are swapped: the sample map editor is the one whose provider has left the
    // slot. The synchronous notification makes the box's change handler run before the next check.
    buffer.setXYZProvider ("SFZ");
    mapEditor.getComboBox().setText ("Strings", juce::sendNotificationSync);
    EXPECT_EQ (buffer.toBase64String(), "");

    // The id "SFZ" being back in the slot is not enough. Setting the edited object again ties the
    // editor to the provider that is there now, and then the load arrives.
    sfzEditor.setEditedObject (&buffer);
    sfzEditor.loadFile (sfz);
    EXPECT_EQ (buffer.toBase64String(), "{XYZ::SFZ}" + sfz.getFullPathName());
}

TEST_F (XYZProviderEditorTest, SampleMapEditorShowsAndSetsTheSlotsMap)
{
    buffer.setXYZProvider ("SampleMap");
    XYZSampleMapProviderEditor editor;
    editor.setEditedObject (&buffer);
    editor.setSize (300, 160);

    EXPECT_EQ (editor.getMapDisplay().getBounds(), juce::Rectangle<int> (0, 10, 300, 112));
    EXPECT_EQ (editor.getComboBox().getBounds(), juce::Rectangle<int> (0, 132, 290, 28));

    editor.getComboBox().setText ("Strings", juce::sendNotificationSync);
    EXPECT_EQ (buffer.toBase64String(), "{XYZ::SampleMap}Strings");

    // Emptied without a notification, so the slot keeps "Strings" and the box can get its next
    // text only from the slot. That update may need the message loop, hence the wait.
    editor.getComboBox().setText ("", juce::dontSendNotification);
    buffer.fromBase64String ("{XYZ::SampleMap}Brass");
    ASSERT_TRUE (pumpUntil ([&] { return editor.getComboBox().getText() == "Brass"; }));
}

TEST (XYZSampleMapProviderEditor, OffersTheMapsOfTheCurrentExpansion)
{
    // This test builds its own controller instead of using the fixture, because the expansion type
    // has to be in the project before the controller is constructed from it.
    auto project = makeTestProject();
    project.expansionType = ProjectInfo::ExpansionType::FilesOnly;
    TestController controller (project);

    auto& handler = controller.getExpansionHandler();
    const auto root = handler.getExpansionFolder().getChildFile ("Caves");
    // Creating the inner folder also creates "Caves" above it, where the next line writes the
    // description.
    ASSERT_TRUE (root.getChildFile ("SampleMaps").createDirectory());
    ASSERT_TRUE (root.getChildFile ("expansion_info.xml").replaceWithText ("<ExpansionInfo Name=\"Caves\"/>"));
    ASSERT_TRUE (root.getChildFile ("SampleMaps/Kit.xml").replaceWithText ("<samplemap ID=\"Kit\" SaveMode=\"0\"/>"));
    // The folder is complete before the refresh, which has to find the expansion before it can be
    // made the current one by name.
    handler.refreshExpansions();
    ASSERT_TRUE (handler.setCurrentExpansionByName ("Caves"));

    const PoolHelpers::Reference kit (&controller, "{EXP::Caves}Kit.xml", FileHandlerBase::SampleMaps);
    auto& maps = handler.getCurrentExpansion()->getPools().getSampleMapPool();
    const auto entry = maps.loadFromReference (kit);
    ASSERT_NE (entry.getData(), nullptr);

    MultiChannelAudioBuffer::XYZPool::Ptr pool { new MultiChannelAudioBuffer::XYZPool() };
    MultiChannelAudioBuffer buffer;
    // The factory captures locals by reference. They are declared before the buffer and so outlive
    // it.
    buffer.registerXYZProvider ("SampleMap", [&] { return new XYZSampleMapProvider (&controller, pool); });
    buffer.setXYZProvider ("SampleMap");

    XYZSampleMapProviderEditor editor;
    editor.setEditedObject (&buffer);
    // One item, spelled as the full reference string: the map belongs to the expansion, and a bare
    // "Kit" would not say so.
    ASSERT_EQ (editor.getComboBox().getNumItems(), 1);
    EXPECT_EQ (editor.getComboBox().getItemText (0), kit.getReferenceString());
}

TEST_F (XYZProviderEditorTest, OffersEveryMapOfThePoolAndNotOnlyThoseLoaded)
{
    std::vector<juce::File> files;

    for (const auto* name : { "Kit", "Brass" })
    {
        files.push_back (folder / (juce::String (name) + ".xml"));
        ASSERT_TRUE (juce::ValueTree ("samplemap", { { "ID", name }, { "SaveMode", 0 } }).createXml()->writeTo (files.back()));
    }

    auto& maps = controller.getPools().getSampleMapPool();
    // The pool gets the two maps in packed form. Nothing is loaded by that, as the next check
    // confirms, so names offered now can't come from loaded entries.
    ASSERT_TRUE (maps.getDataProvider().restorePool (packPool (FileHandlerBase::SampleMaps, { files[0], files[1] })));
    ASSERT_EQ (maps.getNumLoadedEntries(), 0);

    buffer.setXYZProvider ("SampleMap");
    // Builds a new editor for each call, so the list is gathered again from the pool's present
    // state.
    const auto offered = [this]
    {
        XYZSampleMapProviderEditor editor;
        editor.setEditedObject (&buffer);
        juce::StringArray items;

        for (int i = 0; i < editor.getComboBox().getNumItems(); ++i)
            items.add (editor.getComboBox().getItemText (i));

        return items.joinIntoString (", ");
    };

    // Before anything is loaded, the maps come in the order in which they were packed.
    EXPECT_EQ (offered(), "{PROJECT_FOLDER}Kit.xml, {PROJECT_FOLDER}Brass.xml");

    // One that is loaded is offered once.
    const auto brass = maps.loadFromReference (PoolHelpers::Reference (&controller, "{PROJECT_FOLDER}Brass.xml", FileHandlerBase::SampleMaps));
    ASSERT_NE (brass.getData(), nullptr);
    // The loaded map moves to the front and the rest follow. Without the check for duplicates
    // "Brass" would appear a second time after "Kit".
    EXPECT_EQ (offered(), "{PROJECT_FOLDER}Brass.xml, {PROJECT_FOLDER}Kit.xml");
}

TEST_F (XYZProviderEditorTest, ASlotInSampleSetModeShowsTheEditorOfItsProvider)
{
    // The editors have to be registered before createAudioEditor can pick one by the slot's
    // provider.
    registerXYZProviderEditors();

    buffer.setXYZProvider ("SFZ");
    // The created editor lives until the end of this statement, so the pointer is compared with
    // null and not kept.
    EXPECT_NE (dynamic_cast<XYZSFZProviderEditor*> (createAudioEditor (buffer).get()), nullptr);

    buffer.setXYZProvider ("SampleMap");
    EXPECT_NE (dynamic_cast<XYZSampleMapProviderEditor*> (createAudioEditor (buffer).get()), nullptr);
}
} // namespace
} // namespace vexa::test
