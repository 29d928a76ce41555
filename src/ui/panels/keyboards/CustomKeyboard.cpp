/*
 * Extends JUCE's keyboard with exchangeable key drawing, a stored key range and a toggle mode for
 * the mouse. Notes and key colours live in the controller's keyboard state, which the JUCE base
 * class uses as well. To draw a key, the base class calls drawWhiteNote() or drawBlackNote();
 * these try the custom images first and otherwise ask the look and feel. The setters compare
 * against the present value where they can, so an unchanged one costs no new layout.
 */
#include "ui/panels/keyboards/CustomKeyboard.h"

#include "core/controller/CustomKeyboardState.h"
#include "core/controller/MainController.h"
#include "pools/PoolEntryHandle.h"
#include "pools/expansions/Expansion.h"
#include "pools/expansions/ExpansionHandler.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/style/look_and_feel/CustomKeyboardLookAndFeel.h"

namespace vexa
{
namespace
{
// Null when the current look cannot draw keys; callers then leave the drawing or setting out.
CustomKeyboardLookAndFeelBase* findKeyLook (juce::Component& component)
{
    return dynamic_cast<CustomKeyboardLookAndFeelBase*> (&component.getLookAndFeel());
}

/** The look of the controller's windows when that draws keys, else a plain keyboard look. */
std::unique_ptr<juce::LookAndFeel> createKeyboardLookAndFeel (MainController& controller)
{
    auto look = createAlertWindowLookAndFeel (controller);

    if (dynamic_cast<CustomKeyboardLookAndFeelBase*> (look.get()) == nullptr)
        look = std::make_unique<CustomKeyboardLookAndFeel>();

    return look;
}
} // namespace

CustomKeyboard::CustomKeyboard (MainController& owner)
    : juce::MidiKeyboardComponent (owner.getKeyboardState(), horizontalKeyboard),
      controller (owner),
      keyboardState (owner.getKeyboardState())
{
    keyboardState.addChangeListener (this);
    setColour (whiteNoteColourId, juce::Colours::black);

    lookAndFeel = createKeyboardLookAndFeel (controller);
    // The component does not own its look, so the member has to keep it alive.
    setLookAndFeel (lookAndFeel.get());
    setOpaque (true);

    // The qualified calls go straight to JUCE, past the checks in this class's own setters.
    juce::MidiKeyboardComponent::setKeyWidth (14.0f);
    setScrollButtonsVisible (false);
    // Sets only the shown range; lowKey and hiKey are not written here.
    setAvailableRange (9, 127);
    juce::MidiKeyboardComponent::setMidiChannel (1);
    // One bit per channel: notes on all 16 MIDI channels light up the keys.
    setMidiChannelsToDisplay (0xffff);
    // Full velocity, scaled by where on the key the mouse hits.
    setVelocity (1.0f, true);
}

CustomKeyboard::~CustomKeyboard()
{
    keyboardState.removeChangeListener (this);
    // The look is a member and goes before the Component base does, and JUCE asserts when a look
    // is deleted while in use.
    setLookAndFeel (nullptr);
}

// All or nothing: 12 pitches with an up and a down image each make 24 files, and the first pitch
// with a missing one turns the custom drawing off. The keys are then drawn by the look.
void CustomKeyboard::setUseCustomGraphics (bool shouldUse)
{
    useCustomGraphics = shouldUse;

    if (! shouldUse)
        return;

    auto root = juce::String (PoolHelpers::Reference::projectWildcard);
    auto& expansions = controller.getExpansionHandler();

    // An active full instrument expansion brings its own images; otherwise they come from the
    // project.
    if (auto* current = FullInstrumentExpansion::getCurrentFullExpansion (&controller); current != nullptr && expansions.isEnabled())
        root = current->getWildcard();

    for (int i = 0; i < 12; ++i)
    {
        // For i = 0 the two names end in "keyboard/up_0.png" and "keyboard/down_0.png". A failed
        // load gives an invalid image, which the check below catches.
        const auto load = [&] (const juce::String& name) {
            const auto image = expansions.loadImageReference ({ &controller, root + "keyboard/" + name + juce::String (i) + ".png", FileHandlerBase::Images });
            return image ? *image.getData() : juce::Image();
        };

        upImages[(size_t) i] = load ("up_");
        downImages[(size_t) i] = load ("down_");

        if (! upImages[(size_t) i].isValid() || ! downImages[(size_t) i].isValid())
        {
            // Images already stored may stay, since drawKeyImage() looks at this flag before it
            // uses them.
            useCustomGraphics = false;
            break;
        }
    }

    repaint();
}

void CustomKeyboard::setBlackNoteLengthProportion (float ratio)
{
    if (! juce::approximatelyEqual (ratio, juce::MidiKeyboardComponent::getBlackNoteLengthProportion()))
    {
        juce::MidiKeyboardComponent::setBlackNoteLengthProportion (ratio);
        resized();
    }
}

void CustomKeyboard::setMidiChannel (int channel)
{
    if (channel == getMidiChannel())
        return;

    // JUCE releases the keys that the mouse holds only when the channel it is given differs. A request out of range that
    // clamps to the current channel still releases them: a detour through another channel does that.
    const auto clamped = std::clamp (channel, 1, 16);

    // On channel 1 a request for 0 clamps to 1, so the channel goes to 2 and back. On channel 16 a
    // request for 20 goes through 1.
    if (clamped == getMidiChannel())
        juce::MidiKeyboardComponent::setMidiChannel (clamped == 1 ? 2 : 1);

    juce::MidiKeyboardComponent::setMidiChannel (clamped);
}

// Keeps the limited request in lowKey and hiKey and derives a valid range for display. A request
// of 0 to 128 shows 0 to 127; the reversed 60 to 20 is stored as it is but shows key 60 alone.
void CustomKeyboard::setRange (int low, int high)
{
    lowKey = std::clamp (low, 0, 100);
    hiKey = std::clamp (high, 10, 128);

    // The stored pair may be reversed or reach 128; JUCE asserts on both.
    const auto shownLow = std::min (lowKey, 127);
    const auto shownHigh = std::clamp (hiKey, shownLow, 127);

    if (shownLow != juce::MidiKeyboardComponent::getRangeStart() || shownHigh != juce::MidiKeyboardComponent::getRangeEnd())
    {
        setAvailableRange (shownLow, shownHigh);
        // The scroll position may lie outside the new range, so it is pulled back in.
        setLowestVisibleKey (std::clamp (getLowestVisibleKey(), shownLow, shownHigh));
        resized();
    }
}

void CustomKeyboard::setKeyWidth (float width)
{
    if (! juce::approximatelyEqual (width, getKeyWidth()))
    {
        juce::MidiKeyboardComponent::setKeyWidth (width);
        resized();
    }
}

// The first argument is ignored. The flat style lives in the look, so it has no effect on one that
// cannot draw keys.
void CustomKeyboard::setUseVectorGraphics (bool, bool useFlatStyle)
{
    if (auto* look = findKeyLook (*this))
        look->useFlatStyle = useFlatStyle;

    if (useFlatStyle)
        setColour (whiteNoteColourId, juce::Colours::transparentBlack);

    // An opaque component must cover its whole area, which the transparent white keys of the flat
    // style do not.
    setOpaque (! useFlatStyle);
}

bool CustomKeyboard::isUsingFlatStyle() const
{
    const auto* look = dynamic_cast<const CustomKeyboardLookAndFeelBase*> (&getLookAndFeel());
    return look != nullptr && look->useFlatStyle;
}

void CustomKeyboard::buttonClicked (juce::Button* button)
{
    // Any name other than "OctaveUp" moves down. From 48 an upward click gives 60 and shows the 20
    // keys 60 to 79; at 120 the upper end is cut to 127.
    lowKey += button->getName() == "OctaveUp" ? 12 : -12;
    setAvailableRange (std::clamp (lowKey, 0, 127), std::clamp (lowKey + 19, 0, 127));
}

void CustomKeyboard::paint (juce::Graphics& g)
{
    // Drawn before the base class paints, because that call draws the keys on top. With custom
    // images there is no background from the look.
    if (! useCustomGraphics)
        if (auto* look = findKeyLook (*this))
            look->drawKeyboardBackground (g, *this, getWidth(), getHeight());

    juce::MidiKeyboardComponent::paint (g);
}

// In toggle mode a click flips the note under the mouse: a sounding one is switched off, a silent
// one on.
void CustomKeyboard::mouseDown (const juce::MouseEvent& e)
{
    if (! toggleMode)
    {
        juce::MidiKeyboardComponent::mouseDown (e);
        return;
    }

    const auto note = getNoteAndVelocityAtPosition (e.position.roundToInt().toFloat()).note;

    // A position off the keys gives note -1, which is rejected here.
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    if (keyboardState.isNoteOnForChannels (getMidiChannelsToDisplay(), note))
        keyboardState.noteOff (getMidiChannel(), note, 1.0f);
    else
        keyboardState.noteOn (getMidiChannel(), note, 1.0f);
}

// Ignored in toggle mode, so dragging does not slide to other notes.
void CustomKeyboard::mouseDrag (const juce::MouseEvent& e)
{
    if (! toggleMode)
        juce::MidiKeyboardComponent::mouseDrag (e);
}

// Passing this on in toggle mode would let JUCE handle a release, but a toggled note has to sound
// until the next click.
void CustomKeyboard::mouseUp (const juce::MouseEvent& e)
{
    if (! toggleMode)
        juce::MidiKeyboardComponent::mouseUp (e);
}

// Returns false when the caller has to draw the key itself.
bool CustomKeyboard::drawKeyImage (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<int> area, bool isDown)
{
    if (! useCustomGraphics)
        return false;

    // One set serves all octaves: notes 48 and 60 use image 0, note 61 uses image 1. While the
    // flag is set, setUseCustomGraphics() has found all of them valid.
    const auto& image = (isDown ? downImages : upImages)[(size_t) (midiNoteNumber % 12)];
    // Images are drawn with the current opacity, which earlier drawing may have lowered.
    g.setOpacity (1.0f);
    g.drawImage (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, image.getWidth(), image.getHeight());
    return true;
}

// Labels the Cs only, in the lowest quarter of the key. A key 30 wide and 100 high gets a font of
// height 10 in a box from y 75, 25 high. Counting middle C as octave 3, note 60 reads "C3".
void CustomKeyboard::drawOctaveNumber (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<int> area)
{
    if (! showOctaveNumbers || midiNoteNumber % 12 != 0)
        return;

    g.setColour (juce::Colour (0xff808080));
    g.setFont (juce::Font ((float) area.getWidth() / 3.0f));
    g.drawText (juce::MidiMessage::getMidiNoteName (midiNoteNumber, true, true, 3),
                juce::Rectangle<int> (area.getX(), area.getHeight() * 3 / 4, area.getWidth(), area.getHeight() / 4),
                juce::Justification::centred, true);
}

void CustomKeyboard::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                    juce::Colour lineColour, juce::Colour textColour)
{
    const auto key = area.toNearestInt();

    if (! drawKeyImage (midiNoteNumber, g, key, isDown))
        if (auto* look = findKeyLook (*this))
            look->drawWhiteNote (keyboardState.getColourOfKey (midiNoteNumber), *this, midiNoteNumber, g, key.getX(), key.getY(),
                                 key.getWidth(), key.getHeight(), isDown, isOver, lineColour, textColour);

    // Comes last so that the label lies on top of the key, whether that was an image or drawn by
    // the look.
    drawOctaveNumber (midiNoteNumber, g, key);
}

// Works like drawWhiteNote() but without a label, since no C is a black key.
void CustomKeyboard::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                    juce::Colour noteFillColour)
{
    const auto key = area.toNearestInt();

    if (! drawKeyImage (midiNoteNumber, g, key, isDown))
        if (auto* look = findKeyLook (*this))
            look->drawBlackNote (keyboardState.getColourOfKey (midiNoteNumber), *this, midiNoteNumber, g, key.getX(), key.getY(),
                                 key.getWidth(), key.getHeight(), isDown, isOver, noteFillColour);
}
} // namespace vexa
