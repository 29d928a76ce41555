/*
 * Checks the tables that list a pool's files, and the pictures made to preview them. The fixture
 * writes a small PNG into a temporary folder and loads it into the image pool, so that an image
 * table opened from JSON has one row. The tests call the table's handlers directly for its menu,
 * drag and double click, and wait on the message loop where the effect comes later. The tests
 * after the fixture's need no controller: they call the preview functions and the icon factory
 * with data built on the spot.
 */
#include "base/platform/Platform.h"
#include "pools/PoolCollection.h"
#include "support/Painting.h"
#include "support/TemporaryFolder.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/code_editor/FullEditor.h"
#include "ui/panels/pools/ExternalFileTableBase.h"
#include "ui/panels/pools/LastActiveCodeEditor.h"
#include "ui/panels/pools/PoolPreviews.h"
#include "ui/tiles/TileFixture.h"

namespace vexa::test
{
namespace
{
struct PoolTables : TileFixture
{
    PoolTables()
    {
        registerPanels (controller);
        // The pixel positions expected of the top bar are worked out from this width of 400.
        root.setSize (400, 300);

        // The size of 8 by 8 comes back as the metadata in the entry's description, and a reload
        // is recognised by a size that differs from it.
        juce::Image image (juce::Image::ARGB, 8, 8, true);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);
        // An ASSERT macro returns from its function and cannot be used in a constructor, so a
        // failure here is only recorded and the tests that depend on the entry assert it
        // themselves.
        EXPECT_TRUE (file.replaceWithData (png.getData(), png.getDataSize()));
        entry = controller.getPools().getImagePool().loadFromReference ({ &controller, file, FileHandlerBase::Images },
                                                                          PoolLoadMode::ReuseKeep);
    }

    // The order of these members matters: the path of the file is built from the folder, and on
    // destruction the entry is released before the folder goes.
    TemporaryFolder folder;
    const juce::File file = folder / "Knob.png";
    PooledImage entry;
};

TEST_F (PoolTables, ListTheEntriesAndShowTheirProperties)
{
    ASSERT_TRUE (entry);
    root.setContent (json (R"({ "Type": "ImagePool" })"));
    auto& table = dynamic_cast<ImagePoolTable&> (*root.getCurrentFloatingPanel());
    EXPECT_EQ (table.getNumRows(), 1);
    EXPECT_EQ (table.getTable().getHeader().getColumnName (2), "Size");
    savePicture (paintToImage (root), "image-pool-table");

    const auto text = ImagePoolTable::PreviewComponent::getMarkdownDescription (entry);
    EXPECT_TRUE (text.contains ("**Reference:** `")) << text;
    EXPECT_TRUE (text.contains ("**Hashcode:** " + juce::String (entry.getRef().getHashCode()))) << text;
    EXPECT_TRUE (ImagePoolTable::PreviewComponent::getMarkdownDescription ({}).isEmpty());
    // The two spaces before a line feed are Markdown's hard line break and so belong to the
    // expected text.
    EXPECT_EQ (text, "### File  \n**File:** " + file.getFullPathName() + "  \n**Reference:** `" + entry.getRef().getReferenceString()
                         + "`  \n**Hashcode:** " + juce::String (entry.getRef().getHashCode())
                         + "  \n### Metadata  \n**Width**: 8  \n**Height**: 8  \n### Preview  \n![preview](/images/preview)  \n")
        << "the file, then what the loader found in it, then the picture";
    ImagePoolTable::PreviewComponent preview (entry);
    savePicture (paintToImage (preview), "pool-preview");

    // A call-out box sits on the desktop rather than inside the table, so it is looked for among
    // the desktop's components. Null means that none is open, which serves the wait for its
    // closing too.
    const auto findBox = [] () -> juce::CallOutBox* {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                return box;

        return nullptr;
    };

    // The choice is set before the menu opens, as it is the answer the menu gets. This one leads
    // to the box with the entry's properties.
    prompts.choice = 1;
    table.showRowMenu (0);
    ASSERT_TRUE (pumpUntil ([&] { return findBox() != nullptr; })) << "the call-out box";
    EXPECT_EQ (prompts.numMenus, 1);
    // The box closes through a posted message, so the test waits until it has left the desktop,
    // before the table and the entry it shows are torn down.
    findBox()->dismiss();
    EXPECT_TRUE (pumpUntil ([&] { return findBox() == nullptr; }));
}
TEST_F (PoolTables, TheRowMenuOffersItsFourActionsAndReloadsAFile)
{
    const auto writeImage = [] (const juce::File& target, int size)
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::ARGB, size, size, true), png);
        return target.replaceWithData (png.getData(), png.getDataSize());
    };

    root.setContent (json (R"({ "Type": "ImagePool" })"));
    auto& table = dynamic_cast<ImagePoolTable&> (*root.getCurrentFloatingPanel());
    auto& pool = controller.getPools().getImagePool();

    table.showRowMenu (0);
    // The menu may open later than the call, so lastMenu is read after the count shows that there
    // has been one.
    ASSERT_TRUE (pumpUntil ([&] { return prompts.numMenus == 1; }));
    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator i (prompts.lastMenu); i.next();)
        texts.add (i.getItem().text);

    // The second text differs between platforms and is therefore taken from the function that
    // supplies it.
    EXPECT_EQ (texts, juce::StringArray ({ "Properties", platform::getRevealText(), "Reload File", "Load all ImagePool into pool" }));

    // The file now holds 16 by 16 pixels while the pool still has the 8 by 8 ones, so a width of
    // 16 can only come from reading the file again.
    ASSERT_TRUE (writeImage (file, 16));
    prompts.choice = 4;
    table.showRowMenu (0);
    const auto shownWidth = [&]
    {
        // Asks the pool anew on each poll instead of looking at the fixture's handle, so that data
        // put in place by the reload is seen. A reference the pool does not know gives -1.
        const auto handle = pool.getWeakHandle (entry.getRef());
        return handle ? handle.getData()->getWidth() : -1;
    };
    EXPECT_TRUE (pumpUntil ([&] { return shownWidth() == 16; })) << "read again, now " << shownWidth();
}

TEST_F (PoolTables, ThePropertiesPreviewDrawsTheEntrysPictureBelowItsText)
{
    const auto wave = folder / "Tone.wav";
    {
        // A tenth of a second at 44100 Hz. Steps of 0.05 radians make about 35 cycles of a sine at
        // 0.9 of full scale.
        juce::AudioBuffer<float> tone (1, 4410);

        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.9f * std::sin ((float) i * 0.05f));

        // The writer owns the stream and completes the WAV header when it is destroyed. The inner
        // scope makes that happen before the pool loads the file.
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (wave), 44100.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }

    auto audio = controller.getPools().getAudioFilePool().loadFromReference ({ &controller, wave, FileHandlerBase::AudioFiles }, PoolLoadMode::ReuseKeep);
    ASSERT_TRUE (audio);
    AudioFilePoolTable::PreviewComponent preview (audio);
    EXPECT_EQ (preview.getWidth(), 256);
    const auto image = paintToImage (preview);
    // The preview leaves its background transparent, so it is laid over an opaque grey for the
    // saved picture. The counts below still use the image without that backing.
    juce::Image shown (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g (shown);
        g.fillAll (juce::Colour (0xff262626)); // as the call-out box shows it
        g.drawImageAt (image, 0, 0);
    }
    savePicture (shown, "pool-preview-audio");

    // The picture comes last, below the text; the text starts inside a margin of 10 pixels.
    const auto lowest = image.getBounds().removeFromBottom (100);
    // More than 200 pixels is less than one for each column of the 256 pixels of width, so the
    // bound asks for a drawn waveform without fixing its shape.
    EXPECT_GT (countPixels (image, lowest, juce::Colours::white.withAlpha (0.7f), 40), 200) << "the waveform";
    // Nine of the ten columns are checked, so an edge of a letter that bleeds one pixel into the
    // margin does not count.
    EXPECT_EQ (countPixels (image, image.getBounds().removeFromLeft (9), juce::Colours::white, 120), 0) << "nothing in the margin";

    // An empty handle gives no text and no picture. The height of 20 equals a margin of 10 above
    // and one below.
    AudioFilePoolTable::PreviewComponent empty ({});
    EXPECT_EQ (empty.getHeight(), 20);
}

TEST_F (PoolTables, TheTopBarShowsThePreviewButtonOnly)
{
    root.setContent (json (R"({ "Type": "ImagePool" })"));
    auto& table = dynamic_cast<ImagePoolTable&> (*root.getCurrentFloatingPanel());
    // The panel loses 18 pixels of height to a title bar, which leaves the table 300 - 18 - 32 =
    // 250 rows, or 268 without one.
    const auto top = root.isTitleBarShown() ? 18 : 0;
    // The bar is 32 pixels high: 4 above, 24 for the button, 4 below. The preview button ends at
    // 396, 4 pixels from the right edge, and the reload button ends at 368 where it begins.
    EXPECT_EQ (table.getPreviewButton().getBounds(), juce::Rectangle<int> (368, 4, 28, 24));
    EXPECT_EQ (table.getReloadButton().getBounds(), juce::Rectangle<int> (340, 4, 28, 24));
    EXPECT_TRUE (table.getPreviewButton().isVisible() && table.getPreviewButton().getParentComponent() == &table);
    savePicture (paintToImage (root), "image-pool-top-bar");
    EXPECT_EQ (table.getReloadButton().getParentComponent(), nullptr) << "laid out, never shown";
    EXPECT_EQ (table.getTable().getBounds(), juce::Rectangle<int> (0, 32, 400, 300 - top - 32));

    // With 20 pixels of width the margins of 4 on both sides leave 12. The preview button takes
    // them, and nothing remains for the reload button.
    root.setSize (20, 300);
    EXPECT_EQ (table.getPreviewButton().getWidth(), 12);
    EXPECT_EQ (table.getReloadButton().getWidth(), 0);
    EXPECT_EQ (table.getTable().getHeader().getColumnWidth (1), 30) << "the header's minimum";
}

TEST_F (PoolTables, ADragShowsTheEntrysPreviewAndAMissingImageWithoutOne)
{
    ASSERT_TRUE (entry);
    root.setContent (json (R"({ "Type": "ImagePool" })"));
    auto& table = dynamic_cast<ImagePoolTable&> (*root.getCurrentFloatingPanel()).getTable();
    auto x = 0, y = 0;

    juce::SparseSet<int> rows;
    // The end of the range is exclusive, so this selects row 0 alone.
    rows.addRange ({ 0, 1 });
    // The call writes to x and y. They come back as 256 and 128 although the image itself measures
    // 8 by 8.
    const auto snapshot = table.createSnapshotOfRows (rows, x, y);
    EXPECT_EQ (x, 256);
    EXPECT_EQ (y, 128);
    EXPECT_EQ (snapshot.getImage().getBounds(), entry.getData()->getBounds()) << "an image is its own preview";
    EXPECT_FALSE (snapshot.getImage().isNull());
    savePicture (snapshot.getImage(), "pool-drag-snapshot");

    // A row past the list has no valid reference.
    rows.clear();
    // Row 5 of a list with one row. The snapshot is then a stand-by picture of 256 by 128 rather
    // than a null image.
    rows.addRange ({ 5, 6 });
    const auto missing = table.createSnapshotOfRows (rows, x, y);
    EXPECT_EQ (missing.getImage().getBounds(), juce::Rectangle<int> (0, 0, 256, 128));
}

TEST_F (PoolTables, ADoubleClickInsertsTheReferenceIntoTheEditorThatLastHadTheFocus)
{
    root.setContent (json (R"({ "Type": "ImagePool" })"));
    auto& table = dynamic_cast<ImagePoolTable&> (*root.getCurrentFloatingPanel());
    const auto& last = controller.getService<LastActiveCodeEditor>();

    // Two editors that nothing hooks up: the controller follows the focus by itself.
    juce::CodeDocument firstCode, secondCode;
    // The documents are declared before the editors that refer to them, and the parent component
    // last, so that destruction takes the parent first and the documents after their editors.
    vxed::TextDocument firstDocument (firstCode), secondDocument (secondCode);
    vxed::FullEditor first (firstDocument, folder / "first.json"), second (secondDocument, folder / "second.json");
    juce::Component both;
    both.setSize (600, 200);
    first.setBounds (0, 0, 300, 200);
    second.setBounds (300, 0, 300, 200);
    both.addAndMakeVisible (first);
    both.addAndMakeVisible (second);
    // A component must be showing on screen before it can take the keyboard focus.
    showInWindow (both);

    table.cellDoubleClicked (0, 1, Mouse (table).getEvent (false));
    EXPECT_EQ (firstCode.getAllContent() + secondCode.getAllContent(), "") << "no editor has had the focus";

    const auto reference = entry.getRef().getReferenceString();
    // The second editor gets its turn first, so that an insertion which followed the order of
    // creation instead of the focus would fail.
    const struct
    {
        vxed::FullEditor& focused;
        juce::CodeDocument& code;
    } cases[] = { { second, secondCode }, { first, firstCode } };

    for (const auto& c : cases)
    {
        // Both documents are emptied, so that the joined contents below equal the reference only
        // if the other editor received nothing.
        firstCode.replaceAllContent ({});
        secondCode.replaceAllContent ({});
        c.focused.editor.grabKeyboardFocus();
        // The focus change is reported through the message loop, so the double click has to wait
        // until the service has taken note of it.
        ASSERT_TRUE (pumpUntil ([&] { return last.getEditor() == &c.focused; }));
        table.cellDoubleClicked (0, 1, Mouse (table).getEvent (false));
        EXPECT_EQ (c.code.getAllContent(), reference) << "the reference as it stands, into the editor last focused";
        EXPECT_EQ (firstCode.getAllContent() + secondCode.getAllContent(), reference) << "and into no other";
    }

    // The focus leaving for something that is no editor keeps the last one.
    both.setWantsKeyboardFocus (true);
    both.grabKeyboardFocus();
    auto told = false;
    // This message is queued behind the desktop's notice of the focus change, so once it has run
    // the listeners have been called.
    juce::MessageManager::callAsync ([&] { told = true; });
    ASSERT_TRUE (pumpUntil ([&] { return told; })) << "the desktop has told its focus listeners";
    firstCode.replaceAllContent ({});
    // With its file deleted, the entry is still listed in the table, but a double click on it must
    // insert nothing.
    ASSERT_TRUE (file.deleteFile());
    table.cellDoubleClicked (0, 1, Mouse (table).getEvent (false));
    EXPECT_EQ (firstCode.getAllContent(), "") << "the file of the entry is gone";
    EXPECT_EQ (last.getEditor(), &first);
}
TEST (PoolPreviews, ImagesAndSampleMapsAreDrawnToTheWidthAsked)
{
    // With 300 pixels both images are narrower than the 400 asked for and are not enlarged. The
    // one of 1000 rows is halved to 500, which takes its width to 150. The one of 5000 rows keeps
    // its width and comes out 600 high, so its proportions are not kept.
    const juce::Image tall (juce::Image::ARGB, 300, 5000, true), high (juce::Image::ARGB, 300, 1000, true);
    EXPECT_EQ (PoolTableHelpers::createImagePreview (&tall, 400).getBounds(), juce::Rectangle<int> (300, 600));
    EXPECT_EQ (PoolTableHelpers::createImagePreview (&high, 400).getBounds(), juce::Rectangle<int> (150, 500));
    // Without an image there is still a picture, of the width asked for and 150 high.
    EXPECT_EQ (PoolTableHelpers::createImagePreview (nullptr, 400).getBounds(), juce::Rectangle<int> (400, 150));

    // One sample across the whole range of keys and velocities, 0 to 127 in both directions.
    const juce::ValueTree map { "samplemap", {}, { { "sample", { { "LoKey", 0 }, { "HiKey", 127 }, { "LoVel", 0 }, { "HiVel", 127 } } } } };
    const auto picture = PoolTableHelpers::createSampleMapPreviewImage (&map, 256);
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (256, 128));
    EXPECT_EQ (picture.getPixelAt (0, 0).getAlpha(), 0x33) << "the frame";
    EXPECT_GT (picture.getPixelAt (128, 64).getAlpha(), 0) << "the sample";
    EXPECT_EQ (picture.getPixelAt (128, 0).getAlpha(), 0x33) << "above the sample only the frame";

    // A sample over the upper half of the velocities: 64 velocities make 63 rows, below row 0.
    const juce::ValueTree upper { "samplemap", {}, { { "sample", { { "LoKey", 0 }, { "HiKey", 63 }, { "LoVel", 64 }, { "HiVel", 127 } } } } };
    // The picture is 256 by 128, two columns for a key and one row for a velocity. Keys 0 to 63
    // take the left 128 columns, so x = 64 runs down the middle of the sample.
    const auto half = PoolTableHelpers::createSampleMapPreviewImage (&upper, 256);
    EXPECT_GT (half.getPixelAt (64, 63).getAlpha(), 0x33);
    EXPECT_EQ (half.getPixelAt (64, 65).getAlpha(), 0) << "rows 1 to 63 and their frame";

    const juce::Image wide (juce::Image::ARGB, 800, 400, true);
    EXPECT_EQ (PoolTableHelpers::createImagePreview (&wide, 200).getBounds(), juce::Rectangle<int> (200, 100)) << "scaled down to the width";
    EXPECT_EQ (PoolTableHelpers::createSampleMapPreviewImage (nullptr, 256).getBounds(), juce::Rectangle<int> (256, 150));

    // A bar of one note: white where it plays (its edges partly covered) and nothing else.
    MidiFileReference midi;
    // At 96 ticks to the quarter note, the 384 ticks of the note are four quarters, a bar of 4/4.
    midi.getFile().setTicksPerQuarterNote (96);
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 384.0);
    // Links the note-on to its note-off, without which the sequence cannot tell how long the note
    // lasts.
    track.updateMatchedPairs();
    midi.getFile().addTrack (track);

    const auto notes = PoolTableHelpers::createMidiFilePreviewImage (&midi, 300);
    EXPECT_EQ (notes.getBounds(), juce::Rectangle<int> (300, 200));
    int white = 0, opaque = 0, other = 0;

    // Transparent pixels are skipped. The colour is compared without its alpha, so a half covered
    // pixel at the note's edge counts as white but not as opaque.
    for (int y = 0; y < notes.getHeight(); ++y)
        for (int x = 0; x < notes.getWidth(); ++x)
            if (const auto pixel = notes.getPixelAt (x, y); pixel.getAlpha() == 0)
                continue;
            else if (pixel.withAlpha (1.0f) == juce::Colours::white)
                ++white, opaque += pixel.isOpaque() ? 1 : 0;
            else
                ++other;

    EXPECT_GE (opaque, 300) << "the note runs across the bar";
    // A key is 200 / 128, or about 1.6, rows high and so touches at most three rows, which stays
    // below the four allowed here.
    EXPECT_LT (white, 300 * 4) << "one key of 128 in 200 rows";
    EXPECT_EQ (other, 0);

    juce::AudioBuffer<float> stereo (2, 100);
    stereo.clear();
    EXPECT_EQ (PoolTableHelpers::createAudioPreviewImage (&stereo, 300).getBounds(), juce::Rectangle<int> (300, 150));
}

TEST (PoolTableIcons, TheFactoryKnowsPreviewAndReloadByTheirLinkNames)
{
    const PoolTableHelpers::Factory icons;
    EXPECT_EQ (icons.getId(), "Pool Table Icons");
    EXPECT_EQ (icons.getIds(), juce::StringArray ({ "preview", "reload" }));
    EXPECT_FALSE (icons.createPath ("reload").isEmpty());
    // The name is matched without regard to case, but as a whole: a full link that ends in the
    // name gives an empty path, as does an unknown name.
    EXPECT_EQ (icons.createPath ("Reload").getBounds(), icons.createPath ("reload").getBounds());
    EXPECT_NE (icons.createPath ("preview").getBounds(), icons.createPath ("reload").getBounds());
    EXPECT_TRUE (icons.createPath ("http://reload").isEmpty());
    EXPECT_TRUE (icons.createPath ("other").isEmpty());
}
} // namespace
} // namespace vexa::test
