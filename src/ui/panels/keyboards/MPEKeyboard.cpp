#include "ui/panels/keyboards/MPEKeyboard.h"

#include "core/controller/MainController.h"

namespace vexa
{
MPEKeyboard::MPEKeyboard (MainController& controller) : state (controller.getKeyboardState())
{
    setLookAndFeel (&defaultLookAndFeel);
    notes.reserve (maxNotes);
    state.addListener (this);
    state.addMessageListener (this);

    setColour (0, juce::Colour (0xff000000));
    setColour (1, juce::Colour (0x80ffffff));
    setColour (2, juce::Colour (0xffffffff));
    setColour (3, juce::Colour (0xff90ffb1));
}

MPEKeyboard::~MPEKeyboard()
{
    // A panel swaps keyboards when the mode changes; what a finger holds would otherwise sound on.
    for (const auto& note : notes)
        if (note.fromMouse)
            sendNoteOff (note);

    state.removeMessageListener (this);
    state.removeListener (this);
    cancelPendingUpdate();
    setLookAndFeel (nullptr);
}

void MPEKeyboard::setChannelRange (int start, int end)
{
    channelStart = start;
    channelEnd = end;
    nextChannel = start;
}

bool MPEKeyboard::isBlackKeyPosition (int position) noexcept
{
    switch (((position % 12) + 12) % 12)
    {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10: return true;
        default: return false;
    }
}

juce::Rectangle<int> MPEKeyboard::getKeyRectangle (int noteNumber) const
{
    const auto d = noteNumber - lowKey;

    if (! juce::isPositiveAndBelow (d, numKeys))
        return {};

    const auto kw = getKeyWidth();
    const auto h = isBlackKeyPosition (d) ? getHeight() / 2 : getHeight();
    return juce::Rectangle<float> ((float) d * kw, 0.0f, kw, (float) h).toNearestInt();
}

// The keys can reach past note 127 (the lowest key is kept as it is given); those play nothing rather than another note.
void MPEKeyboard::sendNoteOn (const Note& note)
{
    if (juce::isPositiveAndBelow (note.noteNumber, 128))
        state.noteOn (std::clamp (note.channel, 1, 16), note.noteNumber, 1.0f);
}

void MPEKeyboard::sendNoteOff (const Note& note)
{
    if (juce::isPositiveAndBelow (note.noteNumber, 128))
        state.noteOff (std::clamp (note.channel, 1, 16), note.noteNumber, (float) note.liftValue / 127.0f);
}

void MPEKeyboard::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getMouseDownPosition();
    const auto kw = getKeyWidth();

    Note note;
    note.fromMouse = true;
    note.fingerIndex = e.source.getIndex();
    note.channel = nextChannel;
    note.noteNumber = lowKey + (kw > 0.0f ? (int) ((float) position.x / kw) : 0);
    note.pressureValue = e.pressure > 0.0f && e.pressure < 1.0f ? (int) (e.pressure * 127.0f) : 0;
    note.startPoint = note.currentPoint = { getKeyRectangle (note.noteNumber).getCentreX(), position.y };

    addNote (note);
    sendNoteOn (note);

    if (++nextChannel > channelEnd)
        nextChannel = channelStart;

    repaint();
}

void MPEKeyboard::mouseDrag (const juce::MouseEvent& e)
{
    const auto kw = getKeyWidth();

    for (auto& note : notes)
    {
        if (note.fingerIndex != e.source.getIndex())
            continue;

        note.currentPoint = e.getPosition();

        const auto dx = juce::roundToInt (e.position.x - (float) e.getMouseDownX());
        const auto bend = kw > 0.0f ? (double) dx / kw / (double) numKeys * 4096.0 : 0.0;
        note.glideValue = std::clamp ((int) (8192.0 + bend), 0, 16383);

        const auto dy = juce::roundToInt (e.position.y - (float) e.getMouseDownY());
        note.slideValue = std::clamp (juce::roundToInt ((double) dy * -0.5 / std::max (1, getHeight()) * 127.0) + 64, 0, 127);

        const auto channel = std::clamp (note.channel, 1, 16);

        if (e.pressure > 0.0f && e.pressure < 1.0f)
        {
            note.pressureValue = std::clamp ((int) (e.pressure * 127.0f), 0, 127);
            state.injectMessage (juce::MidiMessage::channelPressureChange (channel, note.pressureValue));
        }

        state.injectMessage (juce::MidiMessage::pitchWheel (channel, note.glideValue));
        state.injectMessage (juce::MidiMessage::controllerEvent (channel, 74, note.slideValue));
    }

    repaint();
}

void MPEKeyboard::mouseUp (const juce::MouseEvent& e)
{
    const auto finger = std::find_if (notes.begin(), notes.end(), [&] (const Note& n) { return n.fingerIndex == e.source.getIndex(); });

    if (finger != notes.end())
    {
        sendNoteOff (*finger);
        removeNoteAt ((size_t) std::distance (notes.begin(), finger));
    }
    else
    {
        const auto released = std::exchange (notes, {});
        notes.reserve (maxNotes);

        for (const auto& note : released)
            sendNoteOff (note);
    }

    repaint();
}

void MPEKeyboard::paint (juce::Graphics& g)
{
    auto* look = dynamic_cast<MPEKeyboardLookAndFeel*> (&getLookAndFeel());

    if (look == nullptr)
        look = &defaultLookAndFeel;

    look->drawKeyboard (*this, g);

    for (const auto& note : notes)
        if (const auto area = getKeyRectangle (note.noteNumber); ! area.isEmpty())
            look->drawNote (*this, note, g, area.toFloat());
}

void MPEKeyboard::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    push (juce::MidiMessage (0x90 + std::clamp (channel, 1, 16) - 1, note & 0x7f, std::clamp (juce::roundToInt (velocity * 127.0f), 0, 127)));
}

void MPEKeyboard::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    push (juce::MidiMessage (0x80 + std::clamp (channel, 1, 16) - 1, note & 0x7f, std::clamp (juce::roundToInt (velocity * 127.0f), 0, 127)));
}

void MPEKeyboard::handleMessage (const juce::MidiMessage& message) { push (message); }

void MPEKeyboard::push (const juce::MidiMessage& message)
{
    // A full queue drops the message rather than wait for the message thread.
    if (auto copy = message; queue.tryPush (std::move (copy)))
        triggerAsyncUpdate();
}

void MPEKeyboard::handleAsyncUpdate()
{
    queue.callForEveryElementInQueue ([this] (const juce::MidiMessage& message) {
        using enum MultithreadedQueueHelpers::ReturnStatus;

        const auto channel = message.getChannel();

        if (channel < channelStart || channel > channelEnd)
            return Continue;

        if (message.isNoteOn())
        {
            Note note;
            note.channel = channel;
            note.noteNumber = message.getNoteNumber();
            note.strokeValue = message.getVelocity();
            note.liftValue = 0;
            note.startPoint = note.currentPoint = getKeyRectangle (note.noteNumber).getCentre();
            addNote (note);
        }
        else if (message.isNoteOff())
        {
            for (size_t i = notes.size(); i-- > 0;)
                if (notes[i].noteNumber == message.getNoteNumber() && notes[i].channel == channel)
                    removeNoteAt (i);
        }
        else
        {
            for (auto& note : notes)
                updateNote (note, message);
        }

        return Continue;
    });

    repaint();
}

void MPEKeyboard::addNote (const Note& note)
{
    for (const auto& held : notes)
        if (held.noteNumber == note.noteNumber && held.channel == note.channel
            && (held.fingerIndex == -1 || note.fingerIndex == -1 || held.fingerIndex == note.fingerIndex))
            return;

    if (notes.size() < maxNotes)
        notes.push_back (note);
}

void MPEKeyboard::removeNoteAt (size_t index)
{
    notes[index] = notes.back();
    notes.pop_back();
}

void MPEKeyboard::updateNote (Note& note, const juce::MidiMessage& message) const
{
    if (message.getChannel() != note.channel)
        return;

    if (message.isPitchWheel())
    {
        note.glideValue = message.getPitchWheelValue();
        note.currentPoint.x = note.startPoint.x + (int) ((double) (note.glideValue - 8192) / 4096.0 * numKeys * getKeyWidth());
    }
    else if (message.isChannelPressure())
    {
        note.pressureValue = message.getChannelPressureValue();
    }
    else if (message.isControllerOfType (74))
    {
        note.slideValue = message.getControllerValue();
        note.currentPoint.y = note.startPoint.y - (int) ((note.slideValue - 64) * 0.03125 * note.startPoint.y);
    }
}

//==============================================================================
void MPEKeyboard::DefaultLookAndFeel::drawKeyboard (MPEKeyboard& keyboard, juce::Graphics& g)
{
    const auto kw = keyboard.getKeyWidth();
    const auto r = kw * 0.2f;
    const auto background = keyboard.findColour (0);
    const auto marks = keyboard.findColour (1);
    const auto height = (float) keyboard.getHeight();

    g.setGradientFill (juce::ColourGradient (background.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (background.getAlpha() * 1.1f))),
                                             0.0f, 0.0f, background.withMultipliedAlpha (0.9f), 0.0f, height, false));
    g.fillAll();

    for (int m = 0; m < numKeys; ++m)
    {
        const auto x = (float) m * kw;
        const auto isBlack = isBlackKeyPosition (m);
        const auto h = isBlack ? height / 2.0f : height;

        if (keyboard.isShowingOctaveNumbers() && (keyboard.lowKey + m) % 12 == 0)
        {
            g.setColour (marks);
            g.setFont (juce::Font (kw / 2.5f));
            g.drawText (juce::MidiMessage::getMidiNoteName (keyboard.lowKey + m, true, true, 3),
                        juce::Rectangle<float> (x, 0.0f, kw, std::max (0.0f, h - 10.0f)), juce::Justification::centredBottom, true);
        }

        if (isBlack)
        {
            g.setColour (marks);
            g.drawLine (x + kw / 2.0f, r, x + kw / 2.0f, h - 2.0f * r, 4.0f);
        }
        else
        {
            g.setColour (marks.withMultipliedAlpha (0.1f));
            g.fillRoundedRectangle (x + 4.0f, 3.0f, std::max (0.0f, kw - 8.0f), std::max (0.0f, h - 6.0f), r);
        }
    }
}

void MPEKeyboard::DefaultLookAndFeel::drawNote (MPEKeyboard& keyboard, const Note& note, juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto kw = keyboard.getKeyWidth();
    const auto inner = juce::Rectangle<float> (area.getX() + 4.0f, area.getY() + 3.0f, std::max (0.0f, area.getWidth() - 8.0f),
                                               std::max (0.0f, area.getHeight() - 6.0f));

    g.setColour (keyboard.findColour (2).withAlpha ((float) note.pressureValue / 127.0f * 0.9f + 0.1f));
    g.fillRoundedRectangle (inner, kw * 0.2f);

    g.setColour (keyboard.findColour (3));
    g.drawLine (note.startPoint.toFloat().x, note.startPoint.toFloat().y, note.currentPoint.toFloat().x, note.currentPoint.toFloat().y, 2.0f);

    g.setColour (juce::Colours::white.withAlpha ((float) note.strokeValue / 127.0f));
    g.drawEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (note.currentPoint.toFloat()), 2.0f);
}
} // namespace vexa
