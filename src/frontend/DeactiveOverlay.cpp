/*
 * Holds the conditions that block the interface as a set of flags and stays up while any is set.
 * Messages, button presses and sample checks all end in setStateFlag(), which shows the overlay or
 * lets a timer hide it, then refreshes text and layout. resized() picks the buttons by flag and
 * asks for a new background. handleAsyncUpdate() prepares that as a blurred picture of the parent,
 * so that paint() has only to draw it.
 */
#include "frontend/DeactiveOverlay.h"

#include "core/controller/MainController.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/services/PresetHandler.h"
#include "frontend/SampleDataImporter.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/style/look_and_feel/AlertWindowLookAndFeel.h"
#include "ui/widgets/images/ImageEffects.h"

namespace vexa
{
namespace
{
using State = DeactiveOverlay::State;

constexpr int fullyShown = 10, fadeTickMs = 30, buttonWidth = 200, buttonHeight = 32;

// The three states share the single customMessage, so a later text replaces an earlier one even if
// both flags are set.
bool hasCustomText (int state)
{
    return state == State::CriticalCustomErrorMessage || state == State::CustomErrorMessage || state == State::CustomInformation;
}
} // namespace

DeactiveOverlay::DeactiveOverlay (MainController& controller)
    : ControlledObject (&controller), buttonLookAndFeel (createAlertWindowLookAndFeel (controller))
{
    messageLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    messageLabel.setJustificationType (juce::Justification::centredTop);
    messageLabel.setFont (buttonLookAndFeel->getAlertWindowMessageFont());
    addAndMakeVisible (messageLabel);

    for (auto* button : { &chooseButton, &installButton, &ignoreButton })
    {
        button->setLookAndFeel (buttonLookAndFeel.get());
        addAndMakeVisible (button);
    }

    chooseButton.onClick = [this] { chooseSampleFolder(); };
    installButton.onClick = [this] { installSamples(); };
    ignoreButton.onClick = [this] { ignore(); };

    // Registered before the stored message is read, so that none is lost in between. Getting one
    // twice does no harm, as it sets the same flag again.
    controller.addOverlayListener (this);

    // A message sent before the window opened, such as a missing pool file at load, would otherwise never show.
    if (const auto message = controller.getLastOverlayMessage())
        overlayMessageSent (message->state, message->text);
}

DeactiveOverlay::~DeactiveOverlay() { getMainController()->removeOverlayListener (this); }

void DeactiveOverlay::overlayMessageSent (int state, const juce::String& message)
{
    if (hasCustomText (state))
        customMessage = message;

    setStateFlag (state, true);
}

void DeactiveOverlay::setStateFlag (int state, bool isSet)
{
    // States arrive as plain ints, and the bitset's operator[] doesn't check its index.
    if (! juce::isPositiveAndBelow (state, (int) states.size()))
        return;

    // Taken before the bit changes: the timed hiding is for the moment when the last set flag is
    // cleared, not for clearing a flag while none is set.
    const auto wasShown = states.any();
    states[(size_t) state] = isSet;

    if (! isSet)
        getMainController()->dismissOverlayMessage (state);

    if (states.any())
    {
        // A state set while the overlay fades out would otherwise be hidden by the fade's next tick.
        stopTimer();
        fadeCounter = fullyShown;
        setVisible (true);
    }
    else if (wasShown)
    {
        fadeCounter = 1;
        startTimer (fadeTickMs);
    }
    else
    {
        setVisible (false);
    }

    updateMessageLabel();
    resized();
}

void DeactiveOverlay::updateMessageLabel()
{
    // The position of a bit is the number of its state, so the lowest state wins: with states 1
    // and 3 set (binary 1010) this gives 1. With none set it gives the width of an unsigned long,
    // 32 or 64 by platform, so getDefaultMessage() is also asked for a number that is no state.
    const auto lowest = std::countr_zero (states.to_ulong());
    const auto text = hasCustomText (lowest) ? customMessage : OverlayMessageBroadcaster::getDefaultMessage (lowest);
    messageLabel.setText (text, juce::dontSendNotification);
}

void DeactiveOverlay::timerCallback()
{
    if (--fadeCounter > 0)
        return triggerAsyncUpdate();

    stopTimer();
    setVisible (false);
    // An update still pending would find the snapshot gone, take a new one and make the overlay
    // visible again in doing so.
    cancelPendingUpdate();
    // An empty snapshot is also the sign for handleAsyncUpdate() to take a fresh picture the next
    // time the overlay shows.
    snapshot = background = {};
}

//==============================================================================
void DeactiveOverlay::resized()
{
    const auto centred = [this] (int width, int height)
    { return juce::Rectangle<int> (getWidth() / 2 - width / 2, getHeight() / 2 - height / 2, width, height); };

    const auto show = [] (juce::Button& button, juce::Rectangle<int> bounds)
    {
        button.setVisible (true);
        button.setBounds (bounds);
    };

    // In an overlay of 600 by 300 this is the box at x 200, y 134, and the second button of the
    // SamplesNotFound layout lies at y 174.
    const auto middle = centred (buttonWidth, buttonHeight);
    installButton.setVisible (false);

    // Calls made before the message loop runs again merge into one update, so setStateFlag() and a
    // resize can both end here without blurring twice.
    if (getParentComponent() != nullptr && isVisible())
        triggerAsyncUpdate();

    // The text starts at the top of this box, 75 pixels above the centre where the buttons are.
    // The constructor can get here before the overlay has a size, when the width would be -20.
    if (states.any())
        messageLabel.setBounds (centred (std::max (0, getWidth() - 20), 150));

    // The blocks from here on rise in priority, and a later one moves or hides what an earlier one
    // showed. checkSamples() sets SamplesNotFound and SamplesNotInstalled together, which leaves
    // the install and choose buttons without the ignore button. A critical error takes away all
    // three.
    if (isStateSet (State::CustomInformation) || isStateSet (State::CustomErrorMessage))
    {
        chooseButton.setVisible (false);
        show (ignoreButton, middle);
        ignoreButton.setButtonText (isStateSet (State::CustomErrorMessage) ? "Ignore" : "OK");
    }

    if (isStateSet (State::SamplesNotFound))
    {
        show (chooseButton, middle);
        show (ignoreButton, middle.translated (0, 40));
        ignoreButton.setButtonText ("Ignore");
    }

    if (isStateSet (State::SamplesNotInstalled))
    {
        juce::Rectangle<int> area ((getWidth() - buttonWidth) / 2, (getHeight() - 50) / 2, buttonWidth, 50);
        show (installButton, area.removeFromTop (buttonHeight));
        show (chooseButton, area);
        ignoreButton.setVisible (false);
    }

    if (isStateSet (State::CriticalCustomErrorMessage))
        for (auto* button : { &chooseButton, &installButton, &ignoreButton })
            button->setVisible (false);
}

void DeactiveOverlay::handleAsyncUpdate()
{
    auto* parent = getParentComponent();
    const auto isFresh = snapshot.isNull() && parent != nullptr;

    if (isFresh)
    {
        // The overlay is a child of the parent it photographs, so it must be hidden meanwhile or
        // it would appear in its own background.
        setVisible (false);
        snapshot = parent->createComponentSnapshot (parent->getLocalBounds());
        setVisible (true);
    }

    // Copying a juce::Image only shares its pixels. Without a real copy the effects below would
    // change the kept snapshot and add up with each update.
    background = snapshot.createCopy();

    if (background.isValid())
    {
        if (isFresh)
        {
            ImageEffects::addNoise (background, 0.1f * (float) fadeCounter / fullyShown);
            ImageEffects::stackBlur (background, 6);
        }

        if (fadeCounter != 0)
            ImageEffects::stackBlur (background, fadeCounter);

        if (isFresh)
            ImageEffects::addNoise (background, 0.03f);
    }

    repaint();
}

void DeactiveOverlay::paint (juce::Graphics& g)
{
    g.fillAll();
    g.drawImageAt (background, 0, 0);
    // The tint follows the counter: 10 gives an alpha of 0.66, and 1 gives 0.066.
    g.fillAll (juce::Colours::black.withAlpha (0.66f * (float) fadeCounter / fullyShown));
}

//==============================================================================
void DeactiveOverlay::installSamples()
{
    // The importer can outlive the overlay, for instance if the window is closed first. A
    // SafePointer turns null when its component is deleted, so the callback then does nothing.
    const auto recheck = [self = SafePointer (this)]
    {
        if (auto* overlay = self.getComponent())
            overlay->checkSamples();
    };

    // Without such a window above the overlay there is nowhere to show the importer, and the press
    // has no effect.
    if (auto* window = findParentComponentOfClass<ModalBaseWindow>())
        window->setModalComponent (std::make_unique<SampleDataImporter> (*getMainController(), recheck));
}

void DeactiveOverlay::chooseSampleFolder()
{
    // While the samples count as not installed, the user is asked first, and a "no" leads to the
    // installer instead of the folder chooser.
    if (! isStateSet (State::SamplesNotInstalled))
        return askForSampleFolder();

    PresetHandler::showYesNoWindow (*getMainController(), "Have you installed the samples yet",
                                    "Use this only if you have previously installed and extracted all samples from the .vr1 file.\n"
                                    "If you don't have installed them yet, press cancel to open the sample install dialogue instead",
                                    PresetHandler::IconType::Question,
                                    [self = SafePointer (this)] (bool areInstalled)
                                    {
                                        if (auto* overlay = self.getComponent())
                                            areInstalled ? overlay->askForSampleFolder() : overlay->installSamples();
                                    });
}

void DeactiveOverlay::askForSampleFolder()
{
    auto& controller = *getMainController();

    controller.getPrompts().chooseFile ({ .kind = Prompts::FileRequest::Kind::Folder,
                                          .title = "Select Sample Location",
                                          .wildcard = "*.*",
                                          .start = controller.getFrontendHandler().getSampleLocation() },
                                        [self = SafePointer (this)] (const std::optional<juce::File>& folder)
                                        {
                                            // An empty optional means that no folder was chosen,
                                            // and then all flags stay as they are.
                                            if (auto* overlay = self.getComponent(); overlay != nullptr && folder)
                                                overlay->useSampleFolder (*folder);
                                        });
}

void DeactiveOverlay::useSampleFolder (const juce::File& folder)
{
    auto& files = getMainController()->getFrontendHandler();

    // The location is read back as well, so a folder that was accepted but isn't there also counts
    // as not found.
    if (files.setSampleLocation (folder).failed() || ! files.getSampleLocation().isDirectory())
        return setStateFlag (State::SamplesNotFound, true);

    if (checkSamples())
        PresetHandler::showMessageWindow (
            *getMainController(), "Sample Folder changed",
            "The sample folder was relocated, but you might need to open a new instance of this plugin before it can be used.");
}

// Sets or clears both sample flags from one fresh check, so they agree afterwards. The importer's
// callback ends here too, which is how a successful install takes the overlay away.
bool DeactiveOverlay::checkSamples()
{
    auto& files = getMainController()->getFrontendHandler();
    files.checkAllSampleReferences();

    const auto areAllFound = files.areAllSamplesFound();
    setStateFlag (State::SamplesNotFound, ! areAllFound);
    setStateFlag (State::SamplesNotInstalled, ! areAllFound);
    return areAllFound;
}

// One press can dismiss two states. With CustomErrorMessage and SamplesNotFound set, both go. If
// CustomInformation is set as well, the error and the information go and SamplesNotFound waits for
// the next press.
void DeactiveOverlay::ignore()
{
    if (isStateSet (State::CustomErrorMessage))
        setStateFlag (State::CustomErrorMessage, false);

    if (isStateSet (State::CustomInformation))
    {
        setStateFlag (State::CustomInformation, false);
    }
    else if (isStateSet (State::SamplesNotFound))
    {
        // Nothing is checked here: the handler is simply told that the samples are there, and the
        // flag is cleared to match.
        getMainController()->getFrontendHandler().setAllSamplesFound (true);
        setStateFlag (State::SamplesNotFound, false);
    }
}
} // namespace vexa
