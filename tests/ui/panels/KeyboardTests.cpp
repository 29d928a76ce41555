/*
 * Exercises the piano keyboard, the MPE keyboard and the panels around them, from mouse press to
 * MIDI event and from MIDI state to picture. A press changes the controller's keyboard state, and
 * the next rendered block carries it to a spy in the main chain, whose record the tests compare.
 * In the other direction, messages injected into the state reach the MPE keyboard only through the
 * message loop, so those tests pump before they look. The drawing tests paint into images and
 * count pixels.
 */
#include "core/controller/CustomKeyboardState.h"
#include "core/controller/automation/MPEData.h"
#include "pools/PoolCollection.h"
#include "pools/PoolDataProvider.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "support/Painting.h"
#include "ui/panels/PanelRegistration.h"
#include "modules/modulators/MPEModulator.h"
#include "modules/modulators/ModulatorModules.h"
#include "modules/synths/SynthModules.h"
#include "ui/panels/keyboards/CustomKeyboard.h"
#include "ui/panels/keyboards/MPEPanel.h"
#include "ui/panels/keyboards/MPEKeyboard.h"
#include "ui/panels/keyboards/MidiKeyboardPanel.h"
#include "ui/style/look_and_feel/CustomKeyboardLookAndFeel.h"
#include "ui/tiles/TileFixture.h"

#include <gmock/gmock.h>

#include <thread>

namespace vexa::test
{
namespace
{
using namespace ::testing;

/** Embedded key images: each "up_" image blue, each "down_" one lime. */
struct KeySkin final : PoolBase::DataProvider
{
    KeySkin() : DataProvider (FileHandlerBase::Images) {}

    std::unique_ptr<juce::InputStream> createEmbeddedStream (const PoolHelpers::Reference& reference) const override
    {
        const auto name = reference.getRelativePath();

        // Null stands for an image the provider doesn't have. Every up or down name gets one, so a
        // skin is complete whatever keys it asks for.
        if (! name.startsWith ("keyboard/up_") && ! name.startsWith ("keyboard/down_"))
            return nullptr;

        juce::Image image (juce::Image::ARGB, 8, 8, false);
        image.clear (image.getBounds(), name.contains ("up_") ? juce::Colours::blue : juce::Colours::lime);
        auto png = std::make_unique<juce::MemoryOutputStream>();
        juce::PNGImageFormat().writeImageToStream (image, *png);
        // The second argument makes the stream keep its own copy of the data, since the PNG buffer
        // ends with this method.
        return std::make_unique<juce::MemoryInputStream> (png->getMemoryBlock(), true);
    }

    std::uint32_t getChecksum (const PoolHelpers::Reference& reference) const override
    {
        // Agrees with the stream above: nonzero exactly for the names that yield an image.
        return createEmbeddedStream (reference) != nullptr ? 1u : 0u;
    }
};

struct Keyboards : TileFixture
{
    Keyboards()
    {
        registerPanels (controller);
        controller.setBufferSpecifications (44100.0, 512);
        // Writes each note event as text, note before channel, so note 60 starting on channel 1
        // becomes "on 60/1". Other events are ignored.
        spy.onEvent = [this] (VexaEvent& e) {
            if (e.isNoteOn() || e.isNoteOff())
                heard.push_back ((e.isNoteOn() ? "on " : "off ") + std::to_string (e.getNoteNumber()) + "/" + std::to_string (e.getChannel()));
        };
    }

    // Takes the inside of a JSON object without its braces: "KeyWidth": 20 becomes { "Type":
    // "Keyboard", "KeyWidth": 20 }. Each call replaces the panel, so references to the one before
    // end here.
    MidiKeyboardPanel& open (const juce::String& properties = {})
    {
        root.setContent (json (R"({ "Type": "Keyboard")" + (properties.isEmpty() ? juce::String() : ", " + properties) + " }"));
        return dynamic_cast<MidiKeyboardPanel&> (*root.getCurrentFloatingPanel());
    }

    std::vector<std::string> renderBlock()
    {
        // Cleared first, so the result holds the events of this block alone.
        heard.clear();
        controller.render (512);
        return heard;
    }

    // Sits among the MIDI processors of the main chain and so sees what the keyboard plays into a
    // block. Its callback is set in the constructor's body, when the list it writes to exists.
    LambdaMidiProcessor& spy =
        addModule<LambdaMidiProcessor> (controller.getMainSynthChain()->getMidiProcessorChain(), "Transposer", "Spy");
    std::vector<std::string> heard;
};

TEST_F (Keyboards, AClickPlaysIntoTheNextBlockAndToggleModeLatches)
{
    auto& panel = open();
    showInWindow (root);
    auto& keys = dynamic_cast<CustomKeyboard&> (*panel.getKeyboard());
    // Below the centre, where no black key covers the white one.
    const auto c3 = keys.getRectangleForKey (60).getCentre().translated (0.0f, 20.0f);
    const auto at = keys.getLocalPoint (&root, root.getLocalPoint (&keys, c3));

    WindowMouse (keys).down (at);
    EXPECT_THAT (renderBlock(), ElementsAre ("on 60/1"));
    EXPECT_TRUE (controller.getKeyboardState().isNoteOn (1, 60));
    // A new WindowMouse carries on the press of the one before, so the key is held while the block
    // in between is rendered.
    WindowMouse (keys).move (at).up();
    EXPECT_THAT (renderBlock(), ElementsAre ("off 60/1"));

    open (R"("ToggleMode": true)");
    auto& latched = dynamic_cast<CustomKeyboard&> (*dynamic_cast<MidiKeyboardPanel&> (*root.getCurrentFloatingPanel()).getKeyboard());
    pumpPending();
    WindowMouse (latched).click (at);
    EXPECT_THAT (renderBlock(), ElementsAre ("on 60/1"));
    EXPECT_TRUE (renderBlock().empty()) << "the release leaves it latched";
    // The drag of 60 pixels crosses other keys. In toggle mode they stay silent, and all that is
    // heard is the end of the latched note.
    WindowMouse (latched).down (at).drag (at.translated (60.0f, 0.0f)).up();
    EXPECT_THAT (renderBlock(), ElementsAre ("off 60/1")) << "a second press ends it, and the drag plays nothing";
}

TEST_F (Keyboards, TheRangeAndChannelAreKeptAsStoredAndGivenToJuceInOrder)
{
    CustomKeyboard keys (controller);
    EXPECT_EQ (keys.getRangeStart(), 12);
    EXPECT_EQ (keys.getRangeEnd(), 127);

    // What is asked for, what the keyboard stores and what the JUCE base class is given.
    struct Case
    {
        int low, high, storedLow, storedHigh, shownLow, shownHigh;
    };

    // The low key is limited to 0 to 100 at these values and the high key to 10 to 128. Asking for
    // 120 and 3 stores 100 and 10, which are crossed, so JUCE gets 100 for both. A stored 128 is
    // shown as 127, the last MIDI note.
    for (const auto& c : { Case { -5, 200, 0, 128, 0, 127 }, Case { 120, 3, 100, 10, 100, 100 }, Case { 24, 60, 24, 60, 24, 60 } })
    {
        keys.setRange (c.low, c.high);
        EXPECT_EQ (keys.getRangeStart(), c.storedLow);
        EXPECT_EQ (keys.getRangeEnd(), c.storedHigh);
        // The qualified call reaches the range of the base class, which the keyboard's own method
        // of the same name hides.
        EXPECT_EQ (keys.juce::MidiKeyboardComponent::getRangeStart(), c.shownLow);
        EXPECT_EQ (keys.juce::MidiKeyboardComponent::getRangeEnd(), c.shownHigh);
    }

    // Channels are clamped to 1 to 16, so 0 becomes 1 and 40 becomes 16.
    keys.setMidiChannel (0);
    EXPECT_EQ (keys.getMidiChannel(), 1);
    keys.setMidiChannel (40);
    EXPECT_EQ (keys.getMidiChannel(), 16);
}

TEST_F (Keyboards, AChannelAskedOutOfRangeReleasesTheHeldKeyEvenWhereItClampsToTheSameChannel)
{
    auto& keys = dynamic_cast<CustomKeyboard&> (*open().getKeyboard());
    showInWindow (root);
    const auto c3 = keys.getRectangleForKey (60).getCentre().translated (0.0f, 20.0f);

    keys.setMidiChannel (16);
    WindowMouse (keys).down (c3);
    EXPECT_THAT (renderBlock(), ElementsAre ("on 60/16"));

    // 40 clamps to 16, the channel already in use, yet the held key is released. An early return
    // for an unchanged channel would leave the note hanging.
    keys.setMidiChannel (40);
    EXPECT_EQ (keys.getMidiChannel(), 16);
    EXPECT_FALSE (controller.getKeyboardState().isNoteOn (16, 60));
    EXPECT_THAT (renderBlock(), ElementsAre ("off 60/16"));

    keys.setMidiChannel (16);
    // The key was already ended by the channel change, so letting go of the mouse must not send a
    // second note-off.
    WindowMouse (keys).move (c3).up();
    EXPECT_TRUE (renderBlock().empty()) << "released once";
}

TEST_F (Keyboards, ATransparentPanelTakesTheShadowOffAndAPanelWithoutPropertiesIsLeftAsItIs)
{
    const auto keysOf = [] (MidiKeyboardPanel& panel) -> CustomKeyboard& { return dynamic_cast<CustomKeyboard&> (*panel.getKeyboard()); };

    auto& shaded = keysOf (open());
    EXPECT_NE (shaded.findColour (juce::MidiKeyboardComponent::shadowColourId), juce::Colours::transparentBlack);
    EXPECT_NE (shaded.findColour (juce::MidiKeyboardComponent::keySeparatorLineColourId), juce::Colours::transparentBlack);

    // The colour "0" is fully transparent, and the panel then clears the shadow and the separator
    // lines too.
    auto& clear = keysOf (open (R"("ColourData": { "bgColour": "0" })"));
    EXPECT_EQ (clear.findColour (juce::MidiKeyboardComponent::shadowColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (clear.findColour (juce::MidiKeyboardComponent::keySeparatorLineColourId), juce::Colours::transparentBlack);

    // Built without being given properties: a change of the MPE mode applies nothing.
    MidiKeyboardPanel bare (&root);
    auto& keys = keysOf (bare);
    keys.setRange (30, 60);
    // The keyboard is neither replaced nor set up anew, so the reference taken before stays valid
    // and the range set by hand survives.
    bare.mpeModeChanged (true);
    pumpPending();
    EXPECT_EQ (keys.getRangeStart(), 30);
    EXPECT_EQ (keys.getRangeEnd(), 60);
}

TEST_F (Keyboards, ThePanelLaysOutAndWritesWhatTheKeyboardAnswers)
{
    root.setSize (1000, 400);
    auto& panel = open (R"("MPEStartChannel": 5, "MPEEndChannel": 3, "KeyWidth": 20)");
    // The keyboard is centred with 66 pixels on either side, 66 + 868 + 66 = 1000, and keeps its
    // height of 72 in a tile of 400.
    EXPECT_EQ (panel.getKeyboard()->getBounds(), juce::Rectangle<int> (66, 0, 868, 72));
    EXPECT_EQ (panel.getFixedHeight(), 72);

    const auto written = panel.toDynamicObject();
    EXPECT_EQ ((int) written["MPEStartChannel"], 5);
    // An end channel below the start is raised to it, so 5 and 3 are written as 5 and 5.
    EXPECT_EQ ((int) written["MPEEndChannel"], 5);
    EXPECT_EQ ((double) written["KeyWidth"], 20.0);
    // No key range was given, so the panel writes its own default of 9 to 127, where a keyboard
    // built by itself starts at 12.
    EXPECT_EQ ((int) written["LowKey"], 9);
    EXPECT_EQ ((int) written["HiKey"], 127);
}

TEST_F (Keyboards, TheMpeModeSwapsTheKeyboardAndItsPressesRotateAndBend)
{
    root.setSize (480, 100);
    auto& panel = open (R"("MPEKeyboard": true)");
    pumpPending();
    // The property alone is not enough: the MPE keyboard appears only once the controller's MPE
    // mode is on as well.
    EXPECT_FALSE (panel.getKeyboardBase().isMPEKeyboard()) << "the mode is off";

    controller.getMidiAutomationHandler().getMPEData().setMpeMode (true);
    // The panel swaps its keyboard through the message loop. The old one is gone by then, so the
    // pointer is fetched afterwards.
    ASSERT_TRUE (pumpUntil ([&] { return panel.getKeyboardBase().isMPEKeyboard(); }));
    auto& mpe = dynamic_cast<MPEKeyboard&> (*panel.getKeyboard());
    EXPECT_EQ (mpe.getBounds(), root.getLocalBounds());
    showInWindow (root);

    std::vector<int> channels;

    // Each press takes the next channel from 2 to 16. These are fifteen, so the sixteenth press is
    // back at 2.
    for (int i = 0; i < 16; ++i)
    {
        WindowMouse (mpe).down ({ 30.0f, 50.0f });
        channels.push_back (mpe.getNote (0).channel);
        WindowMouse (mpe).up();
    }

    EXPECT_THAT (channels, ElementsAre (2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 2));

    WindowMouse (mpe).down ({ 30.0f, 50.0f }).drag ({ 30.0f + mpe.getKeyWidth(), 50.0f });
    // A full bend spans 48 keys. One key is 8192 / 48 = 170.67 above the centre of 8192, cut to
    // 8362.
    EXPECT_EQ (mpe.getNote (0).glideValue, 8362);
    WindowMouse (mpe).drag ({ 470.0f, 50.0f });
    // 16383 is the largest value a 14-bit pitch wheel can carry.
    EXPECT_LE (mpe.getNote (0).glideValue, 16383);

    const auto written = panel.toDynamicObject();
    EXPECT_EQ ((int) written["MidiChannel"], -1);
    EXPECT_EQ ((double) written["BlackKeyRatio"], 0.5);
    // The MPE keyboard shows 24 keys, 20 pixels each in a width of 480.
    EXPECT_EQ ((int) written["HiKey"], (int) written["LowKey"] + 24);

    // Switching back deletes the MPE keyboard while a finger holds a note.
    controller.getMidiAutomationHandler().getMPEData().setMpeMode (false);
    ASSERT_TRUE (pumpUntil ([&] { return ! panel.getKeyboardBase().isMPEKeyboard(); }));
    // The press at x = 30 lies in the second column, one above the lowest note 36. The mask 0xffff
    // asks all sixteen channels, so no matter which one the press had, its note must have ended
    // with the keyboard.
    EXPECT_FALSE (controller.getKeyboardState().isNoteOnForChannels (0xffff, 36 + 1));
    // Lets go of the button that the drag left pressed, now over the new keyboard.
    WindowMouse (*panel.getKeyboard()).up();
}

TEST_F (Keyboards, AnMpeKeyAboveTheLastMidiNotePlaysNothingRatherThanAnotherNote)
{
    MPEKeyboard mpe (controller);
    mpe.setSize (480, 100);
    mpe.setLowestKeyToDisplay (110);

    Mouse (mpe).down ({ 470.0f, 50.0f });
    // x = 470 lies in column 23, and 110 + 23 = 133. The note keeps this number although MIDI ends
    // at 127, and therefore nothing is sent for its press or its release.
    ASSERT_EQ (mpe.getNote (0).noteNumber, 133) << "the last of 24 keys";
    EXPECT_TRUE (renderBlock().empty());
    Mouse (mpe).up();
    EXPECT_TRUE (renderBlock().empty());

    Mouse (mpe).down ({ 10.0f, 50.0f });
    // The first press that sounds gets channel 2, as if the silent one had not been made.
    EXPECT_THAT (renderBlock(), ElementsAre ("on 110/2"));
    Mouse (mpe).up();
    EXPECT_THAT (renderBlock(), ElementsAre ("off 110/2"));
}

TEST_F (Keyboards, TheMpeKeyboardShowsItsChannelsFollowsTheirGesturesAndAnUnheldReleaseEndsEveryNote)
{
    MPEKeyboard mpe (controller);
    mpe.setSize (480, 100); // keys of 20 pixels from note 36
    mpe.setChannelRange (2, 16);
    auto& state = controller.getKeyboardState();
    // Injects one message and waits until the given number of notes is shown. False means that the
    // count was never reached.
    const auto shownAfter = [&] (const juce::MidiMessage& message, int count) {
        state.injectMessage (message);
        return pumpUntil ([&] { return mpe.getNumNotes() == count; });
    };

    // Sent before the note on channel 2, so it would have been taken up by the time that one
    // shows. Pumping once more catches a late arrival.
    state.injectMessage (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100));
    ASSERT_TRUE (shownAfter (juce::MidiMessage::noteOn (2, 40, (juce::uint8) 100), 1));
    pumpPending();
    ASSERT_EQ (mpe.getNumNotes(), 1) << "channel 1 lies outside 2 to 16";
    const auto& note = mpe.getNote (0);
    EXPECT_EQ (note.channel, 2);
    // Note 40 is column 4, so its middle is at 4 * 20 + 10 = 90, and half of the height is 50.
    EXPECT_EQ (note.startPoint, juce::Point (90, 50));

    // Its gestures from MIDI: a bend of one 24th of the range moves it a key to the right, controller 74 up.
    state.injectMessage (juce::MidiMessage::pitchWheel (2, 8192 + 4096));
    state.injectMessage (juce::MidiMessage::channelPressureChange (2, 77));
    state.injectMessage (juce::MidiMessage::controllerEvent (2, 74, 96));
    // Belongs to channel 3 and must leave the note on channel 2 alone, whose slide has to stay at
    // 96.
    state.injectMessage (juce::MidiMessage::controllerEvent (3, 74, 10));
    // Waits for the last of the messages meant for this note. The bend and the pressure were sent
    // before it.
    ASSERT_TRUE (pumpUntil ([&] { return mpe.getNote (0).slideValue == 96; }));
    pumpPending();
    EXPECT_EQ (mpe.getNote (0).glideValue, 8192 + 4096);
    EXPECT_EQ (mpe.getNote (0).pressureValue, 77);
    // The bend is 4096 of the 8192 above the centre, half of the 48 keys, so the point moves 24
    // columns of 20 pixels. A slide of 96 puts it at the top edge.
    EXPECT_EQ (mpe.getNote (0).currentPoint, juce::Point (90 + 24 * 20, 0));

    // A drag bends to its end and no further, and slides up.
    Mouse finger (mpe);
    // Moves 48 keys to the right, the full bend, and from the middle to the top edge.
    finger.down ({ 30.0f, 50.0f }).drag ({ 30.0f + 48 * 20.0f, 0.0f });
    ASSERT_EQ (mpe.getNumNotes(), 2);
    EXPECT_EQ (mpe.getNote (1).glideValue, 16383);
    EXPECT_EQ (mpe.getNote (1).slideValue, 96);
    // Twelve keys further the bend stays at its limit and does not wrap.
    finger.drag ({ 30.0f + 60 * 20.0f, 0.0f });
    EXPECT_EQ (mpe.getNote (1).glideValue, 16383);

    // A note-off through the state takes the finger's note away; the finger's release then ends every note left.
    const auto pressed = mpe.getNote (1);
    ASSERT_TRUE (shownAfter (juce::MidiMessage::noteOff (pressed.channel, pressed.noteNumber), 1));
    renderBlock();
    // The finger's own note is gone, so its release finds none to end and clears the rest, here
    // note 40 on channel 2.
    finger.up();
    EXPECT_EQ (mpe.getNumNotes(), 0);
}

TEST_F (Keyboards, TheMpeKeyboardLabelsTheCsOfItsColumns)
{
    MPEKeyboard mpe (controller);
    mpe.setSize (480, 100);
    const auto plain = paintToImage (mpe);
    mpe.setShowOctaveNumber (true);
    const auto labelled = paintToImage (mpe);

    // Counts the pixels that the labels changed in one column of 20 pixels.
    const auto differing = [&] (int column) {
        int count = 0;

        for (int y = 0; y < 100; ++y)
            for (int x = column * 20; x < column * 20 + 20; ++x)
                count += plain.getPixelAt (x, y) != labelled.getPixelAt (x, y) ? 1 : 0;

        return count;
    };

    EXPECT_GT (differing (0), 0) << "C1";
    EXPECT_GT (differing (12), 0) << "C2";
    // Columns 2 and 14 are the Ds above the two Cs and must stay untouched.
    EXPECT_EQ (differing (2), 0);
    EXPECT_EQ (differing (14), 0);
}

TEST_F (Keyboards, TheMpeKeyboardHoldsAtMost255NotesAndEachChannelsNoteOnce)
{
    MPEKeyboard mpe (controller);
    auto& state = controller.getKeyboardState();

    // From another thread too: the keyboard's callbacks may come from any.
    std::thread player ([&] {
        for (int note = 0; note < 128; ++note)
            state.injectMessage (juce::MidiMessage::noteOn (2, note, (juce::uint8) 100));
    });
    // Joined before the other channels play, so the order of the notes is fixed although two
    // threads send them.
    player.join();

    for (int channel = 3; channel <= 4; ++channel)
        for (int note = 0; note < 128; ++note)
            state.noteOn (channel, note, 0.8f);

    ASSERT_TRUE (pumpUntil ([&] { return mpe.getNumNotes() == MPEKeyboard::maxNotes; }));
    pumpPending();
    // Three channels of 128 notes make 384. Those beyond the limit are dropped, and the count
    // doesn't grow with further pumping.
    EXPECT_EQ (mpe.getNumNotes(), 255) << "of 384 notes";

    // Channel 0 stands for all channels, so the second keyboard starts with no note held.
    state.allNotesOff (0);
    pumpPending();

    MPEKeyboard fresh (controller);
    state.noteOn (3, 60, 0.8f);
    state.noteOn (3, 60, 0.8f);
    state.noteOn (4, 60, 0.8f);
    state.noteOn (16, 61, 0.8f);
    // Waits for three or more and then pumps again, so that a doubled note would still show up as
    // a fourth. Four were sent, of which two are the same note on the same channel.
    ASSERT_TRUE (pumpUntil ([&] { return fresh.getNumNotes() >= 3; }));
    pumpPending();
    EXPECT_EQ (fresh.getNumNotes(), 3) << "a channel's note is held once";
    state.allNotesOff (0);
    pumpPending();
}

TEST_F (Keyboards, EachStyleDrawsKeysAndColours)
{
    root.setSize (600, 72);
    // Kept in the controller's keyboard state and not in a panel, so it is there before the
    // keyboard is opened.
    controller.getKeyboardState().setColourOfKey (61, juce::Colours::red);

    auto& shaded = open (R"("DisplayOctaveNumber": true)");
    auto image = paintToImage (shaded);
    savePicture (image, "keyboard-shaded");
    EXPECT_GT (countPixels (image, image.getBounds(), juce::Colours::red, 60), 20) << "the key colour tints its key";

    auto& flat = open (R"("UseFlatStyle": true)");
    // Pressed through the state and not with the mouse: the panel draws whatever the state holds
    // when it is painted.
    controller.getKeyboardState().noteOn (1, 64, 1.0f);
    image = paintToImage (flat);
    savePicture (image, "keyboard-flat");
    EXPECT_GT (countPixels (image, image.getBounds(), juce::Colours::white, 4), 20) << "black keys in the panel's second item colour";
    EXPECT_GT (countPixels (image, image.getBounds(), juce::Colour (0xff90ffb1), 4), 20) << "a pressed key in the third";
    controller.getKeyboardState().allNotesOff (1);
}
TEST_F (Keyboards, ThePianoLabelsItsCsTintsAWhiteKeyDrawsItsSkinAndMovesByOctaves)
{
    CustomKeyboard keys (controller);
    keys.setSize (600, 72);
    keys.setLowestKeyToDisplay (12);
    // The area of a key in whole pixels, for comparing and counting pixels.
    const auto areaOf = [&] (int note) { return keys.getRectangleForKey (note).toNearestInt(); };
    const auto differing = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area) {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        return count;
    };

    // Labels on the Cs only, in the lowest quarter of the key.
    const auto plain = paintToImage (keys);
    keys.setShowOctaveNumber (true);
    const auto labelled = paintToImage (keys);

    for (const auto note : { 12, 24, 60 })
    {
        // The keys are 72 pixels high. Trimming 54 from the top leaves the lowest 18, where the
        // label must be, and trimming 18 from the bottom leaves the part it must not touch.
        EXPECT_GT (differing (plain, labelled, areaOf (note).withTrimmedTop (54)), 0) << note;
        EXPECT_EQ (differing (plain, labelled, areaOf (note).withTrimmedBottom (18)), 0) << note;
    }

    EXPECT_EQ (differing (plain, labelled, areaOf (14)), 0) << "a D has none";
    // Off again, so that the labels don't get into the pictures below.
    keys.setShowOctaveNumber (false);

    // A colour in the keyboard state tints a white key, and transparent black takes it off again.
    auto& state = controller.getKeyboardState();
    state.setColourOfKey (62, juce::Colours::red);
    EXPECT_GT (countPixels (paintToImage (keys), areaOf (62), juce::Colours::red, 60), 20);
    state.setColourOfKey (62, juce::Colours::transparentBlack);
    EXPECT_EQ (countPixels (paintToImage (keys), areaOf (62), juce::Colours::red, 60), 0);

    // The shaded background: a shadow 16 pixels wide at each edge, clear between.
    juce::Image background (juce::Image::ARGB, 100, 50, true);
    {
        juce::Graphics g (background);
        CustomKeyboardLookAndFeel().drawKeyboardBackground (g, keys, 100, 50);
    }
    EXPECT_GT (background.getPixelAt (0, 20).getAlpha(), 0x60);
    EXPECT_GT (background.getPixelAt (99, 20).getAlpha(), 0x60);
    EXPECT_EQ (background.getPixelAt (50, 20).getAlpha(), 0);

    // A skin of all 24 images, embedded in the product: the up image on a key at rest, the down image on a pressed one.
    controller.getPools().getImagePool().setDataProvider (std::make_unique<KeySkin>());
    keys.setUseCustomGraphics (true);
    ASSERT_TRUE (keys.isUsingCustomGraphics());
    state.noteOn (1, 64, 1.0f);
    const auto skinned = paintToImage (keys);
    // Sampled at a height of 60, below the black keys, where only the white key's own image shows.
    EXPECT_EQ (skinned.getPixelAt (areaOf (62).getCentreX(), 60), juce::Colours::blue);
    EXPECT_EQ (skinned.getPixelAt (areaOf (64).getCentreX(), 60), juce::Colours::lime);
    state.allNotesOff (1);

    // Buttons named "OctaveUp" move the range up by twelve, any other down, and show twenty keys.
    const juce::TextButton up ("OctaveUp"), down ("OctaveDown");
    // The buttons are const and buttonClicked() takes a plain pointer, hence the cast.
    keys.buttonClicked (const_cast<juce::TextButton*> (&up));
    EXPECT_EQ (keys.getRangeStart(), 24);
    EXPECT_EQ (keys.juce::MidiKeyboardComponent::getRangeStart(), 24);
    // The shown range holds twenty keys with both ends counted: 24 + 19 = 43.
    EXPECT_EQ (keys.juce::MidiKeyboardComponent::getRangeEnd(), 43);
    keys.buttonClicked (const_cast<juce::TextButton*> (&down));
    keys.buttonClicked (const_cast<juce::TextButton*> (&down));
    // Two steps down from 24 go over 12 to 0, and the shown range ends at 19.
    EXPECT_EQ (keys.getRangeStart(), 0);
    EXPECT_EQ (keys.juce::MidiKeyboardComponent::getRangeEnd(), 19);
}

TEST_F (Keyboards, TheMpePanelSwitchesTheModeAndListsTheModulators)
{
    // The modules are created by their type ids, so both sets have to be registered first.
    registerSynthModules (controller.getModuleRegistry());
    registerModulatorModules (controller.getModuleRegistry());
    auto& synth = addModule<ModulatorSynth> (*controller.getMainSynthChain(), "SineSynth", "Synth");
    auto& modulator = addModule (synth.getGainChain(), "MPEModulator", "MPEGain");

    root.setContent (json (R"({ "Type": "MPEPanel" })"));
    auto& panel = dynamic_cast<MPEPanel&> (*root.getCurrentFloatingPanel());
    showInWindow (root);
    auto& mpe = controller.getMidiAutomationHandler().getMPEData();

    WindowMouse (panel.getEnableButton()).click (panel.getEnableButton().getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (pumpUntil ([&] { return mpe.isMpeEnabled(); }));
    EXPECT_TRUE (panel.getEnableButton().getToggleState());

    mpe.addConnection (&modulator);
    // The list needs the mode to be on and a connected modulator, and both arrive through the
    // message loop.
    ASSERT_TRUE (pumpUntil ([&] { return panel.getList().isVisible() && panel.getRowNames().size() == 1; }));
    // The row is named after the gain chain the modulator sits in, not after its own id "MPEGain".
    EXPECT_EQ (panel.getRowNames()[0], "Gain");

    auto& gesture = find<juce::ComboBox> (panel.getList(), "Gesture");
    // Sent synchronously, so the attribute can be read on the next line without pumping.
    gesture.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ ((int) modulator.getAttribute (MPEModulator::GestureCC), 3) << "Glide";
    find<juce::Slider> (panel.getList(), "Intensity").setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (dynamic_cast<Modulation&> (modulator).getDisplayIntensity(), 0.5f);
    savePicture (paintToImage (panel), "mpe-panel");

    WindowMouse (panel.getEnableButton()).click (panel.getEnableButton().getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (pumpUntil ([&] { return ! mpe.isMpeEnabled(); }));
    // Switching the mode off hides the list although the modulator was never disconnected.
    EXPECT_TRUE (pumpUntil ([&] { return ! panel.getList().isVisible(); }));
}
} // namespace
} // namespace vexa::test
