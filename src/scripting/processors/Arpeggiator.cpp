/*
 * Turns held keys into a timed pattern of notes, shaped by slider packs for pitch, velocity and
 * length. The note callbacks keep heldKeys, in the order of pressing, and sortedKeys, by note,
 * with the same entries. playStep() runs for the first key and then on timer ticks: it builds the
 * sequence from both lists, picks a position, plays it and schedules the note offs. Control and
 * mode changes do not touch the lists or the position themselves; they post bits in pendingWork,
 * which runPendingWork() carries out at the start of each MIDI or timer callback.
 */
#include "scripting/processors/Arpeggiator.h"

#include "base/tempo/TempoDivisions.h"
#include "core/controller/MainController.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "data/SliderPackData.h"
#include "scripting/content/components/ScriptButton.h"
#include "scripting/content/components/ScriptComboBox.h"
#include "scripting/content/components/ScriptLabel.h"
#include "scripting/content/components/ScriptPanel.h"
#include "scripting/content/components/ScriptSlider.h"
#include "scripting/content/components/ScriptSliderPack.h"

namespace vexa
{
namespace
{
/** Each parameter and the control that it names. */
constexpr std::array<std::pair<const char*, const char*>, 16> parameterTable { {
    { "Bypass", "BypassButton" },
    { "Reset", "ResetButton" },
    { "NumSteps", "NumStepSlider" },
    { "StepReset", "StepReset" },
    { "Stride", "StepSkipSlider" },
    { "SortKeys", "SortKeysButton" },
    { "Tempo", "SpeedKnob" },
    { "Direction", "SequenceComboBox" },
    { "OctaveRange", "OctaveRange" },
    { "Shuffle", "Shuffle" },
    { "CurrentStep", "CurrentValue" },
    { "EnableTieNotes", "EnableTie" },
    { "InputChannel", "ChannelSelector" },
    { "OutputChannel", "OutputChannelSelector" },
    { "MPEStartChannel", "MPEStartChannel" },
    { "Hold", "Hold" },
} };

// The values are those of the Direction combo box, which counts its items from 1, so the order
// must match the items that onInit() adds. playStep() also depends on it when it compares with
// upDown.
enum Direction
{
    up = 1,
    down,
    upDown,
    downUp,
    randomDirection,
    chords
};

/** (n + i mod n) mod n, with the remainder of truncating division, so that negative steps wrap from the end. */
int wrap (int index, int size) noexcept { return size > 0 ? (size + index % size) % size : 0; }

template <typename List, typename Entry>
int indexOf (const List& list, const Entry& entry)
{
    // The first match counts; the callers take the -1 of a missing entry as their sign to add it.
    const auto found = std::find (list.begin(), list.end(), entry);
    return found != list.end() ? (int) (found - list.begin()) : -1;
}

template <typename List, typename Entry>
void addIfMissing (List& list, const Entry& entry)
{
    if (indexOf (list, entry) < 0)
        list.push_back (entry);
}

template <typename List, typename Entry>
void removeAll (List& list, const Entry& entry)
{
    // The remaining entries keep their order, which matters for heldKeys, as that order is the
    // pattern, and for sortedKeys, which is not sorted again after a removal.
    list.erase (std::remove (list.begin(), list.end(), entry), list.end());
}

template <typename List>
void reserveRoom (List& list)
{
    // Room for 256 entries is taken in advance, so that adding notes during playback need not
    // allocate until a list outgrows it.
    if (list.capacity() < 128)
        list.reserve (256);
}
} // namespace

//==============================================================================
Arpeggiator::Arpeggiator (MainController* controller, const juce::String& initialId) : HardcodedScriptProcessor (controller, initialId)
{
    random.setSeedRandomly();

    // The position in the table is the parameter's index, so moving a row gives its parameter
    // another number.
    for (size_t i = 0; i < parameterTable.size(); ++i)
        parameterNames[i] = parameterTable[i].first;

    content().setContentName ("Arpeggiator");

    {
        // The layout's watcher hears of the whole interface at once.
        const ValueTreeUpdateWatcher::ScopedDelay delay (content().getUpdateWatcher());
        onInit();
    }

    addBypassListener (this, dispatch::DispatchType::sync);

    // Also when it is made without the factory: this tells it the mode at once, and so starts it with a reset.
    getMainController()->getMidiAutomationHandler().getMPEData().addListener (this);
}

Arpeggiator::~Arpeggiator()
{
    // Both registrations are undone here, or the bypass and MPE notifications would reach a
    // destroyed object.
    removeBypassListener (this);
    getMainController()->getMidiAutomationHandler().getMPEData().removeListener (this);
}

void Arpeggiator::onInit()
{
    // With an octave range of 4 each key can appear five times in the two sequences, so they fill
    // much faster than the key lists.
    for (auto* list : { &heldKeys, &sortedKeys, &releasedWhileHeld, &sequence, &sortedSequence })
        reserveRoom (*list);

    for (auto* list : { &soundingNotes, &stepIds, &chordExtraIds })
        reserveRoom (*list);

    // An 80th of a second in samples, such as 600 at 48000 Hz. onNoteOn() works it out again, so a
    // later change of the sample rate is followed.
    minimumNoteLength = (int) (getSampleRate() / 80.0);

    auto& c = content();
    c.setWidth (800);
    c.setHeight (550);

    const auto button = [&c] (const char* name, int x, int y) { return c.addComponent<ScriptButton> (name, x, y); };
    const auto knob = [&c] (const char* name, int x, int y) { return c.addComponent<ScriptSlider> (name, x, y); };

    // The value of a box is the position of its item, counted from 1. With firstChannel 1, value 4
    // means channel 3, so onControl() subtracts one; with firstChannel 2, value 4 means channel 4
    // and is used as it is.
    const auto comboBox = [&c] (const char* name, int x, int y, const char* first, int firstChannel)
    {
        auto* box = c.addComponent<ScriptComboBox> (name, x, y);

        if (box != nullptr)
        {
            box->set ("items", "");
            box->addItem (first);

            for (int channel = firstChannel; channel <= 16; ++channel)
                box->addItem ("Channel " + juce::String (channel));
        }

        return box;
    };

    const auto pack = [&c] (const char* name, int slot, int y, double minimum, double maximum, float value)
    {
        auto* sliders = c.addComponent<ScriptSliderPack> (name, 160, y);

        if (sliders != nullptr)
        {
            sliders->registerAtParent (slot);
            sliders->set ("width", 512);
            sliders->set ("min", minimum);
            sliders->set ("max", maximum);
            // Four sliders agree with the value that NumStepSlider starts with; onControl()
            // resizes all three packs when that changes.
            sliders->set ("sliderAmount", 4);
            sliders->set ("stepSize", slot == 0 ? juce::var (1) : juce::var ("1"));
            sliders->setAllValues (value);
        }

        return sliders;
    };

    // A control that could not be added leaves a null member. The properties are then skipped, and
    // the later reads go through helpers or tests that accept null.
    if ((bypassButton = button ("BypassButton", 0, 10)))
    {
        bypassButton->set ("width", 74);
        bypassButton->set ("text", "Bypass");
    }

    if ((resetButtonComponent = button ("ResetButton", 74, 10)))
    {
        resetButtonComponent->set ("isMomentary", true);
        resetButtonComponent->set ("width", 64);
        resetButtonComponent->set ("text", "Reset");
        resetButtonComponent->set ("tooltip", "Stops the current sequence if pressed");
    }

    if ((numStepSlider = knob ("NumStepSlider", 10, 110)))
    {
        numStepSlider->set ("text", "Num Steps");
        numStepSlider->set ("min", 1);
        numStepSlider->set ("max", 128);
        numStepSlider->set ("stepSize", "1");
        numStepSlider->set ("defaultValue", "4");
        numStepSlider->setValue (4);
    }

    if ((stepReset = knob ("StepReset", 10, 170)))
    {
        stepReset->set ("text", "Step Reset");
        stepReset->set ("max", 128);
        stepReset->set ("stepSize", "1");
    }

    if ((stepSkipSlider = knob ("StepSkipSlider", 10, 230)))
    {
        stepSkipSlider->set ("text", "Stride");
        stepSkipSlider->set ("min", -12);
        stepSkipSlider->set ("max", 12);
        stepSkipSlider->set ("stepSize", "1");
        stepSkipSlider->set ("middlePosition", 0);
        stepSkipSlider->setValue (1);
    }

    if ((sortKeysButton = button ("SortKeysButton", 10, 300)))
        sortKeysButton->set ("text", "Sort Keys");

    if ((speedKnob = knob ("SpeedKnob", 10, 340)))
    {
        speedKnob->set ("mode", "TempoSync");
        speedKnob->set ("text", "Speed");
        speedKnob->setValue (11);
    }

    if (auto* box = c.addComponent<ScriptComboBox> ("SequenceComboBox", 10, 410))
    {
        sequenceComboBox = box;
        box->set ("text", "Direction");
        box->set ("items", "");

        for (auto* item : { "Up", "Down", "Up-Down", "Down-Up", "Random", "Chords" })
            box->addItem (item);

        box->setValue (1);
    }

    if ((octaveRange = knob ("OctaveRange", 10, 445)))
    {
        octaveRange->set ("min", -2);
        octaveRange->set ("max", 4);
        octaveRange->set ("stepSize", "1");
        octaveRange->setValue (0);
    }

    if ((shuffle = knob ("Shuffle", 150, 445)))
        shuffle->set ("mode", "NormalizedPercentage");

    if ((currentValue = knob ("CurrentValue", 160, 400)))
    {
        currentValue->set ("width", 512);
        currentValue->set ("height", 16);
        currentValue->set ("max", 4);
        currentValue->set ("bgColour", (juce::int64) 0x13ffffff);
        currentValue->set ("itemColour", (juce::int64) 0x28ffffff);
        currentValue->set ("itemColour2", 0);
        currentValue->set ("saveInPreset", false);
        currentValue->set ("style", "Horizontal");
        currentValue->set ("enabled", false);
        currentValue->set ("stepSize", "1");
        currentValue->setValue (0);
    }

    if ((enableTie = button ("EnableTie", 0, 70)))
    {
        enableTie->set ("text", "Tie 100%");
        enableTie->set ("width", 85);
        enableTie->set ("tooltip", "Ties steps with 100% length to the next note");
        enableTie->setValue (1);
    }

    if (auto* background = c.addComponent<ScriptPanel> ("packBg", 150, 5))
    {
        background->set ("width", 532);
        background->set ("height", 422);
    }

    semiToneSliderPack = pack ("SemiToneSliderPack", 0, 30, -24, 24, 0.0f);
    velocitySliderPack = pack ("VelocitySliderPack", 1, 160, 1, 127, 127.0f);
    lengthSliderPack = pack ("LengthSliderPack", 2, 290, 0, 100, 75.0f);

    if ((channelSelector = comboBox ("ChannelSelector", 300, 460, "All Channels", 1)))
    {
        channelSelector->set ("tooltip", "The MIDI channel that is fed into the arpeggiator.");
        channelSelector->setValue (1);
    }

    if ((outputChannelSelector = comboBox ("OutputChannelSelector", 300, 515, "Use input channel", 1)))
    {
        outputChannelSelector->set ("tooltip", "The MIDI channel that is used for the arpeggiated notes");
        outputChannelSelector->setValue (1);
    }

    if ((mpeStart = comboBox ("MPEStartChannel", 450, 460, "Inactive", 2)))
        mpeStart->setValue (2);

    if ((mpeEnd = comboBox ("MPEEndChannel", 450, 515, "Inactive", 2)))
    {
        mpeEnd->set ("text", "MPE End Channel");
        mpeEnd->setValue (16);
    }

    if ((holdButton = button ("Hold", 85, 70)))
    {
        holdButton->set ("width", 60);
        holdButton->set ("tooltip", "Holds the sequence if the sustain pedal is pressed");
    }

    // Built after the controls, since each label takes its place and width from the control below
    // it and sits 20 pixels higher.
    const std::array<std::tuple<const char*, const char*, ScriptComponent*>, 7> labels { {
        { "NoteLabel", "Note Numbers", semiToneSliderPack },
        { "VeloLabel", "Velocity", velocitySliderPack },
        { "LengthLabel", "Note Length", lengthSliderPack },
        { "MIDILabel1", "Input Channel", channelSelector },
        { "MIDILabel2", "Output Channel", outputChannelSelector },
        { "MIDILabel3", "MPE Start Channel", mpeStart },
        { "MIDILabel4", "MPE End Channel", mpeEnd },
    } };

    for (const auto& [name, text, above] : labels)
    {
        if (above == nullptr)
            continue;

        const auto x = (int) above->getScriptObjectProperty (ScriptComponent::x);
        const auto y = (int) above->getScriptObjectProperty (ScriptComponent::y);

        if (auto* label = c.addComponent<ScriptLabel> (name, x, y - 20))
        {
            label->set ("width", above->getScriptObjectProperty (ScriptComponent::width));
            label->set ("height", 20);
            label->set ("text", text);
            label->set ("alignment", "left");
            label->set ("saveInPreset", false);
            label->set ("fontName", "Oxygen");
            label->set ("fontStyle", "Bold");
            label->set ("editable", false);
            label->set ("multiline", false);
        }
    }

    // Looked up once all components exist. From then on a parameter index leads to its control
    // through this array, without a search by name.
    for (size_t i = 0; i < parameterTable.size(); ++i)
        componentIndexes[i] = c.getComponentIndex (parameterTable[i].second);

    updateParameterSlots();
}

//==============================================================================
int Arpeggiator::getComponentIndexForParameter (int parameterIndex) const noexcept
{
    return juce::isPositiveAndBelow (parameterIndex, (int) componentIndexes.size()) ? componentIndexes[(size_t) parameterIndex] : -1;
}

float Arpeggiator::getAttribute (int index) const { return getComponentValue (getComponentIndexForParameter (index)); }

void Arpeggiator::setInternalAttribute (int index, float value)
{
    // An index outside the table, or a parameter without a control, comes back as -1 and is
    // ignored.
    if (const auto componentIndex = getComponentIndexForParameter (index); componentIndex >= 0)
        setComponentValue (componentIndex, value);
}

float Arpeggiator::getDefaultValue (int index) const { return getComponentDefaultValue (getComponentIndexForParameter (index)); }

int Arpeggiator::getNumParameters() const { return (int) parameterTable.size(); }

juce::Identifier Arpeggiator::getIdentifierForParameterIndex (int index) const
{
    return juce::isPositiveAndBelow (index, (int) parameterNames.size()) ? parameterNames[(size_t) index] : juce::Identifier();
}

int Arpeggiator::getParameterIndexForIdentifier (const juce::Identifier& name) const
{
    const auto found = std::find (parameterNames.begin(), parameterNames.end(), name);
    return found != parameterNames.end() ? (int) (found - parameterNames.begin()) : -1;
}

juce::String Arpeggiator::getPluginParameterName (int index) const
{
    const auto component = content().getComponentAt (getComponentIndexForParameter (index));
    return component != nullptr ? component->getScriptObjectProperty (ScriptComponent::pluginParameterName).toString() : juce::String();
}

//==============================================================================
int Arpeggiator::getInt (ScriptComponent* component) const { return component != nullptr ? toWholeNumber (component->getValue()) : 0; }

bool Arpeggiator::isBypassOn() const { return bypassButton != nullptr && (double) bypassButton->getValue() > 0.5; }

int Arpeggiator::getNumSliders (ScriptSliderPack* pack) const
{
    auto* data = pack != nullptr ? pack->getSliderPack (0) : nullptr;
    return data != nullptr ? data->getNumSliders() : 0;
}

float Arpeggiator::getPackValue (ScriptSliderPack* pack, int index, bool markAsDisplayed) const
{
    auto* data = pack != nullptr ? pack->getSliderPack (0) : nullptr;

    // A missing pack or slider reads as 0, which playStep() takes as a rest when it comes from the
    // length pack.
    if (data == nullptr || ! juce::isPositiveAndBelow (index, data->getNumSliders()))
        return 0.0f;

    // Marks the slider that is being played. Callers that merely look at a value pass false, so
    // the mark does not jump ahead.
    if (markAsDisplayed)
        data->setDisplayedIndex (index);

    return data->getValue (index);
}

void Arpeggiator::setCurrentValueDisplay (int value)
{
    if (currentValue != nullptr)
        currentValue->setValue (value);
}

bool Arpeggiator::accepts (int channel) const noexcept
{
    // In MPE mode channel 1 is accepted besides the range between the two selectors: a range of 2
    // to 8 lets in 1 to 8.
    if (mpeEnabled)
        return channel == 1 || (channel >= mpeStartChannel && channel <= mpeEndChannel);

    // Read once, so that both comparisons see the same channel even if the control changes in
    // between. 0 stands for all channels.
    const auto input = inputChannel.load();
    return input == 0 || input == channel;
}

//==============================================================================
void Arpeggiator::mpeModeChanged (bool enabled)
{
    mpeEnabled = enabled;
    requestReset (true, true, false);
}

void Arpeggiator::bypassStateChanged (Processor*, bool bypassed)
{
    // While the bypass button is on, onNoteOff() leaves the key lists alone, so a key released in
    // that time would still count as held; hence the keys are cleared as well.
    if (! bypassed)
        requestReset (true, true, true);
}

void Arpeggiator::requestReset (bool shouldStopNotes, bool withAllNotesOff, bool shouldClearKeys)
{
    // Requests add up until the next callback: one that stops notes and one that does not end in a
    // single reset that does.
    pendingWork |= resetSteps | (shouldStopNotes ? stopNotes : 0) | (shouldClearKeys ? clearKeys : 0);

    if (withAllNotesOff)
        getMainController()->allNotesOff();
}

void Arpeggiator::runPendingWork()
{
    // Taking the bits and clearing them is one atomic step, so a request that arrives during the
    // work below is kept for the next callback.
    const auto work = pendingWork.exchange (0);

    if (work == 0)
        return;

    if ((work & changeDirection) != 0)
    {
        const auto mode = directionMode.load();
        randomMode = mode == randomDirection;

        // The two alternating modes and the random one keep the direction they find. An
        // alternating sequence then turns at the next end it reaches.
        if (mode == up || mode == chords)
            direction = 1;
        else if (mode == down)
            direction = -1;
    }

    if ((work & releaseHeldKeys) != 0)
    {
        // Keys let go under hold were merely noted by onNoteOff() and now leave both lists
        // together. Those still pressed stay and keep the pattern going.
        for (const auto& key : releasedWhileHeld)
        {
            removeAll (heldKeys, key);
            removeAll (sortedKeys, key);
        }

        releasedWhileHeld.clear();

        if (heldKeys.empty())
            reset (true);
    }

    // Done before the reset and apart from it, since a change of the MPE mode resets the steps
    // while the keys stay.
    if ((work & clearKeys) != 0)
    {
        heldKeys.clear();
        sortedKeys.clear();
    }

    if ((work & resetSteps) != 0)
        reset ((work & stopNotes) != 0);

    // Comes last, as the reset would put the step back to 0. The request is held within the
    // velocity pack: with four sliders, 9 becomes 3.
    if ((work & setStep) != 0)
        currentStep = stepResetCounter = std::clamp (requestedStep.load(), 0, std::max (0, getNumSliders (velocitySliderPack) - 1));
}

void Arpeggiator::resetPosition() noexcept
{
    const auto mode = directionMode.load();

    if (mode == down || mode == downUp)
    {
        direction = -1;
        // The size is that of the sequence as last built. If it is empty the position is -1, which
        // wrap() in playStep() turns into the last entry, so a downward pattern begins at the top
        // either way.
        position = (int) sequence.size() - 1;
    }
    else
    {
        direction = 1;
        position = 0;
    }
}

void Arpeggiator::reset (bool shouldStopNotes)
{
    // Without shouldStopNotes the timer and the notes go on, and just the place in the pattern
    // starts over.
    if (shouldStopNotes)
    {
        for (auto* ids : { &stepIds, &chordExtraIds })
        {
            for (const auto id : *ids)
                Synth->noteOffDelayedByEventId (id, 0);

            ids->clear();
        }

        // Held notes get a delay of at least the minimum length, unlike the notes of the latest
        // step, which are ended with none.
        stopSoundingNotes (std::max (currentNoteLength, minimumNoteLength));
        Synth->stopTimer();
        timerRunning = false;
        // The next first step is then a long one again.
        shuffleToggle = false;
    }

    currentStep = stepResetCounter = 0;
    setCurrentValueDisplay (0);
    resetPosition();
    tieActive = false;
}

void Arpeggiator::stopSoundingNotes (int delay)
{
    for (const auto id : soundingNotes)
        Synth->noteOffDelayedByEventId (id, delay);

    // Forgetting the ids keeps a later call from sending their note offs a second time.
    soundingNotes.clear();
}

//==============================================================================
void Arpeggiator::onNoteOn()
{
    // Has to come before the key is added, or a pending clearKeys would remove the very key that
    // was just pressed.
    runPendingWork();
    const auto& event = getEvent();
    const auto channel = event.getChannel();

    if (isBypassOn() || ! accepts (channel))
        return;

    // A new note starts with fresh slide, bend and pressure values, not with those that the
    // previous note left on its channel.
    if (mpeEnabled && juce::isPositiveAndNotGreaterThan (channel, 16))
        mpeValues[(size_t) channel] = {};

    // If consumeInput is false outside MPE mode, the pressed key passes through and sounds beside
    // the arpeggio.
    if (consumeInput || mpeEnabled)
        Message->ignoreEvent (true);

    minimumNoteLength = (int) (getSampleRate() / 80.0);

    const NoteEntry key { (std::uint8_t) event.getNoteNumber(), (std::uint8_t) channel };

    // A note on for an entry that is already listed adds nothing, so a key takes one place in the
    // pattern.
    if (indexOf (heldKeys, key) < 0)
    {
        if (holdOn)
            removeAll (releasedWhileHeld, key);

        heldKeys.push_back (key);
        sortedKeys.push_back (key);
        // Stable, so the same note on two channels stays in the order of pressing.
        std::stable_sort (sortedKeys.begin(), sortedKeys.end(), [] (NoteEntry a, NoteEntry b) { return a.note < b.note; });
    }

    const auto isChords = directionMode == chords;

    if (timerRunning)
    {
        // A key that follows the first one closely joins its chord at once; a running arpeggio takes it at its next step.
        if (isChords && Engine->getUptime() - chordStartTime < 0.02)
        {
            auto entry = key;
            entry.note = (std::uint8_t) (entry.note + (int) getPackValue (semiToneSliderPack, currentStep, false));

            if (const auto id = playEntry (entry); id >= 0)
            {
                // This note comes after playStep() has scheduled the chord's note offs, so it
                // needs its own. The id is kept apart for reset(), which may have to end it
                // sooner.
                Synth->noteOffDelayedByEventId ((std::uint16_t) id, std::max (currentNoteLength, minimumNoteLength));
                chordExtraIds.push_back ((std::uint16_t) id);
            }
        }

        return;
    }

    // Taken for the first key of a chord; keys within the next 20 ms are measured against it.
    if (isChords)
        chordStartTime = Engine->getUptime();

    // The first key sounds at once, and playStep() starts the timer for the steps after it.
    playStep();
}

void Arpeggiator::onNoteOff()
{
    runPendingWork();
    const auto& event = getEvent();

    if (! accepts (event.getChannel()) || isBypassOn())
        return;

    if (consumeInput || mpeEnabled)
        Message->ignoreEvent (true);

    const NoteEntry key { (std::uint8_t) event.getNoteNumber(), (std::uint8_t) event.getChannel() };

    // Under hold the key stays in the lists and is just remembered, for runPendingWork() to remove
    // when hold is switched off.
    if (holdOn)
        addIfMissing (releasedWhileHeld, key);
    else
    {
        removeAll (heldKeys, key);
        removeAll (sortedKeys, key);
    }

    // Under hold the lists still contain the released keys, so the pattern runs on after the last
    // one is let go.
    if (heldKeys.empty())
        reset (true);
}

void Arpeggiator::onController()
{
    runPendingWork();

    // Outside MPE mode the expression values are not used by playEntry(), so there is nothing to
    // record.
    if (isBypassOn() || ! mpeEnabled)
        return;

    const auto& event = getEvent();
    const auto channel = event.getChannel();

    if (! juce::isPositiveAndNotGreaterThan (channel, 16))
        return;

    // Stored by channel and not sent from here; playEntry() sends the latest values along with the
    // next note on that channel.
    auto& values = mpeValues[(size_t) channel];

    if (event.isController() && event.getControllerNumber() == 74)
        values.slide = (std::uint8_t) event.getControllerValue();
    else if (event.isPitchWheel())
        values.pitchBend = event.getPitchWheelValue();
    else if (event.isAftertouch())
        values.pressure = (std::uint8_t) event.getNoteNumber();
}

void Arpeggiator::onTimer (int)
{
    runPendingWork();

    // After the pending work, which may just have emptied the key list.
    if (! isBypassOn() && ! heldKeys.empty())
        playStep();
}

void Arpeggiator::onAllNotesOff()
{
    runPendingWork();

    if (isBypassOn())
        return;

    heldKeys.clear();
    sortedKeys.clear();
    reset (true);
}

void Arpeggiator::onControl (ScriptComponent* component, const juce::var& value)
{
    if (component == nullptr)
        return;

    const auto number = toWholeNumber (value);

    if (component == numStepSlider)
    {
        // The packs and the range of the step display change together, so a step number shown
        // always has its slider.
        const auto n = std::clamp (number, 1, 128);

        for (auto* pack : { lengthSliderPack, velocitySliderPack, semiToneSliderPack })
            if (pack != nullptr)
                pack->set ("sliderAmount", n);

        if (currentValue != nullptr)
            currentValue->set ("max", n);
    }
    else if (component == bypassButton || component == resetButtonComponent)
        requestReset (true, true, true);
    else if (component == sequenceComboBox)
    {
        // The mode is stored before its bit is posted, so whoever sees the bit reads the new mode.
        // The requested step further down follows the same order.
        directionMode = number;
        pendingWork |= changeDirection;
    }
    else if (component == channelSelector)
    {
        requestReset (false, true, false);
        inputChannel = number - 1;
        // The played keys are swallowed when the arpeggio goes out on their own channel. With
        // input channel 3, output channel 3 or "Use input channel" swallows them, and output
        // channel 5 lets them through.
        consumeInput = outputChannel == 0 || number == outputChannel + 1;
    }
    else if (component == outputChannelSelector)
    {
        requestReset (false, true, false);
        outputChannel = number - 1;
        // The same rule seen from the other control, where the first item means that the input
        // channel is used.
        consumeInput = number == 1 || number == inputChannel + 1;
    }
    else if (component == holdButton)
    {
        const auto shouldHold = number != 0;

        // True just for the change from on to off. The key lists belong to the MIDI callbacks, so
        // the removal is posted and not done here.
        if (shouldHold != holdOn && holdOn)
            pendingWork |= releaseHeldKeys;

        holdOn = shouldHold;
    }
    else if (component == mpeStart || component == mpeEnd)
    {
        const auto start = getInt (mpeStart), end = getInt (mpeEnd);
        // Item 1 is "Inactive". If either box shows it, the full range of 2 to 16 applies: a start
        // of "Inactive" with an end of 5 still gives 2 to 16.
        const auto inactive = start == 1 || end == 1;
        mpeStartChannel = inactive ? 2 : start;
        mpeEndChannel = inactive ? 16 : end;
    }
    else if (component == currentValue)
    {
        requestedStep = number;
        pendingWork |= setStep;
    }
}

//==============================================================================
int Arpeggiator::playEntry (NoteEntry entry)
{
    // MPE overrides the output channel, because the expression of a note is tied to the channel it
    // was played on.
    const auto channel = mpeEnabled || outputChannel == 0 ? (int) entry.channel : outputChannel.load();
    const auto id = Synth->addNoteOn (channel, entry.note, currentVelocity, 0);

    if (mpeEnabled && juce::isPositiveAndNotGreaterThan (channel, 16))
    {
        const auto& values = mpeValues[(size_t) channel];
        const auto timestamp = getEvent().getTimestamp();

        VexaEvent slide (VexaEvent::Type::Controller, 74, values.slide, channel);
        // The 14 bit bend is split into two 7 bit halves, the low one first: the centre, 8192,
        // becomes 0 and 64.
        VexaEvent bend (VexaEvent::Type::PitchBend, values.pitchBend & 127, (values.pitchBend >> 7) & 127, channel);
        VexaEvent pressure (VexaEvent::Type::Aftertouch, values.pressure, values.pressure, channel);

        for (auto* mpeEvent : { &slide, &bend, &pressure })
        {
            mpeEvent->setTimestamp (timestamp);
            mpeEvent->setEventId (0);
            addEventToBuffer (*mpeEvent);
        }
    }

    return id;
}

void Arpeggiator::playCurrentStep()
{
    // Holds the notes of the latest played step alone; playStep() schedules their note offs from
    // it, and reset() can cut them short.
    stepIds.clear();

    if (directionMode != chords)
    {
        if (const auto id = playEntry (currentNote); id >= 0)
            stepIds.push_back ((std::uint16_t) id);

        return;
    }

    const auto semitones = (int) getPackValue (semiToneSliderPack, currentStep, false);

    for (auto entry : sortedSequence)
    {
        // The loop works on a copy, so the transposition does not reach sortedSequence. In the
        // other modes playStep() has already applied it to currentNote.
        entry.note = (std::uint8_t) (entry.note + semitones);

        if (const auto id = playEntry (entry); id >= 0)
            stepIds.push_back ((std::uint16_t) id);
    }
}

// The order of the parts matters: the timer for the next step is set first, then the sequence is
// rebuilt from the keys held now, the position is chosen and a due step reset applied, and only
// then are the sliders read and the notes played. The step and the position move on at the end,
// ready for the next tick.
void Arpeggiator::playStep()
{
    const auto hostBpm = getMainController()->getBpm();
    // A host that gives no tempo is treated as running at 120 bpm.
    bpm = hostBpm > 0.0 ? hostBpm : 120.0;
    beatsPerSecond = bpm / 60.0;

    // At 120 bpm a beat lasts 500 ms, so a factor of 0.25 gives 125 ms and a step of 0.125 s,
    // unless the lower limit is longer.
    const auto milliseconds = (float) (60.0 / bpm) * TempoDivisions::getFactor (getInt (speedKnob)) * 1000.0f;
    stepDuration = std::max ((double) milliseconds / 1000.0, minimumStepDuration);

    // The steps alternate long and short, beginning with a long one after a reset.
    const auto shuffleAmount = (shuffle != nullptr ? (double) shuffle->getValue() : 0.0) * 0.5;
    // Each pair of steps keeps its total length. With the shuffle at 0.5 the amount is 0.25, so
    // steps of 0.125 s become 0.15625 s and 0.09375 s, together still 0.25 s.
    const auto wasToggled = std::exchange (shuffleToggle, ! shuffleToggle);
    Synth->startTimer ((wasToggled ? 1.0 - shuffleAmount : 1.0 + shuffleAmount) * stepDuration);
    timerRunning = true;

    chordExtraIds.clear();
    sequence.clear();
    sortedSequence.clear();

    const auto range = getInt (octaveRange);
    const auto sign = range < 0 ? -1 : 1;

    // A range of 2 gives the shifts 0, 12 and 24, and -2 gives 0, -12 and -24. The unshifted keys
    // come first in both cases.
    for (int j = 0; j <= std::abs (range); ++j)
    {
        const auto shift = sign * j * 12;

        for (auto [source, target] : { std::pair { &heldKeys, &sequence }, { &sortedKeys, &sortedSequence } })
        {
            for (auto key : *source)
            {
                key.note = (std::uint8_t) (key.note + shift);
                // Octaves may meet other held keys: 48 and 60 with a range of 1 give 48, 60 and
                // 72, with 60 listed once. The sorted variant is sorted within each octave pass,
                // not across them: 60 and 76 give 60, 76, 72, 88.
                addIfMissing (*target, key);
            }
        }
    }

    const auto size = (int) sequence.size();

    if (randomMode)
    {
        const auto numSorted = (int) sortedSequence.size();
        auto pick = numSorted > 0 ? random.nextInt (numSorted) : 0;

        // Avoids playing the same entry twice in a row, from three entries on. With a single entry
        // the pick could never differ, and the loop would not end.
        while (pick == position && numSorted > 2)
            pick = random.nextInt (numSorted);

        position = pick;
    }
    else
    {
        const auto sortKeys = getInt (sortKeysButton) != 0;
        const auto n = sortKeys && position > 1 ? indexOf (sortedSequence, currentNote) + direction : position;
        // The position may have run off either end since the last step: with three entries, 3
        // becomes 0 and -1 becomes 2.
        position = wrap (n, size);

        // The turn is made on reaching an end, before the position moves on, so the end notes are
        // not repeated: three entries run 0, 1, 2, 1, 0, 1.
        if (directionMode >= upDown && size >= 2)
        {
            if (direction > 0 && position == size - 1)
                direction = -direction;
            else if (direction < 0 && position == 0)
                direction = -direction;
        }
    }

    const auto stepResetValue = getInt (stepReset);

    if (stepResetValue < 1)
        stepResetCounter = 0;
    else if (stepResetCounter >= stepResetValue)
    {
        // With a value of 4 the counter reaches 4 after four steps, and the fifth starts over.
        // This precedes the slider reads, so the fifth already uses the first slider and the
        // starting position.
        currentStep = stepResetCounter = 0;
        setCurrentValueDisplay (0);
        resetPosition();
        tieActive = false;
    }

    const auto& notes = getInt (sortKeysButton) != 0 ? sortedSequence : sequence;
    currentNote = juce::isPositiveAndBelow (position, (int) notes.size()) ? notes[(size_t) position] : NoteEntry {};
    currentNote.note = (std::uint8_t) (currentNote.note + (int) getPackValue (semiToneSliderPack, currentStep, true));
    currentVelocity = (int) getPackValue (velocitySliderPack, currentStep, true);
    const auto length = getPackValue (lengthSliderPack, currentStep, true);
    // In samples: a step of 0.125 s at 48000 Hz with a length of 75 gives 4500.
    currentNoteLength = (int) (stepDuration * getSampleRate() * length / 100.0);

    const auto stride = getInt (stepSkipSlider);
    const auto isTied = getInt (enableTie) != 0 && length == 100.0f;
    // Looks one stride ahead, since neither a tie nor a held note may run into a rest.
    const auto nextIsRest = getPackValue (lengthSliderPack, wrap (currentStep + stride, getNumSliders (lengthSliderPack)), false) == 0.0f;

    if (size >= 2 && length != 0.0f)
    {
        // Ends what a single held key left sounding before a second key joined it.
        stopSoundingNotes (minimumNoteLength);
        tieActive = false;
        playCurrentStep();

        // A tied note overlaps the next one by the minimum length: at 48000 Hz a step of 6000
        // samples lasts 6600, so the next note starts before this one ends.
        if (isTied && ! nextIsRest)
            currentNoteLength += minimumNoteLength;

        for (const auto id : stepIds)
            Synth->noteOffDelayedByEventId (id, std::max (currentNoteLength, minimumNoteLength));
    }
    else if (size == 1)
    {
        // A single key sounds once across a run of tied steps.
        if (! tieActive && length != 0.0f)
        {
            playCurrentStep();
            // A held note may outlast its step, while stepIds covers the latest played step alone,
            // so its id is kept here until stopSoundingNotes() ends it.
            soundingNotes.insert (soundingNotes.end(), stepIds.begin(), stepIds.end());
        }

        if (isTied)
            tieActive = true;
        else
            stopSoundingNotes (std::max (currentNoteLength, minimumNoteLength));

        // A coming rest breaks the tie, and the held note gets its end after the length of the
        // present step. If it was already given one above, the list is empty and nothing more is
        // sent.
        if (nextIsRest)
        {
            tieActive = false;
            stopSoundingNotes (currentNoteLength);
        }
    }

    // In random mode the position must stay at the last pick, as the next draw compares with it.
    if (! randomMode)
        position += direction;

    // The display counts from 1, while currentStep counts from 0.
    setCurrentValueDisplay (currentStep + 1);
    // The stride may be negative or pass the end: with four steps, -1 from step 0 leads to 3, and
    // 3 from step 2 leads to 1.
    currentStep = wrap (currentStep + stride, getInt (numStepSlider));

    // Counts steps played and not slider positions, so the reset comes after the same number of
    // steps whatever the stride.
    if (stepResetValue > 0)
        ++stepResetCounter;
}
} // namespace vexa
