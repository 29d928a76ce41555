/*
 * Builds a settings page of up to thirteen rows, each a choice box or a button, and the
 * floating-tile panel that scrolls it. The Row enum is the shared index for a row's control, its
 * on/off flag, its entry in rowInfo and its property id. rebuildEntries fills choice boxes from
 * the setting manager, while comboBoxChanged and buttonClicked carry the user's actions back to
 * the controller. The panel's fromDynamicObject switches rows, sizes the page and sets the zoom
 * list, then asks for a new layout; toDynamicObject reads the same state back.
 */
#include "ui/panels/settings/CustomSettingsWindow.h"

#include "base/async/Prompts.h"
#include "core/controller/MainController.h"
#include "core/controller/SampleManager.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/services/log/DebugLogger.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/style/Fonts.h"
#include "ui/tiles/FloatingTile.h"

namespace vexa
{
namespace
{
using Row = CustomSettingsWindow::Row;

// Fixed description of a row: paint draws label beside a choice box, controlName names the
// component, and isButton decides which kind of control is created and how resized places it.
struct RowInfo
{
    const char* label;
    const char* controlName;
    bool isButton;
};

// Indexed by Row, so the entries have to keep the enum's order. A new row needs an entry at the
// same place here and in getPropertyIds; with one too few, the array would still compile and end
// in null strings.
constexpr std::array<RowInfo, CustomSettingsWindow::numRows> rowInfo { {
    { "Driver", "Driver", false },
    { "Audio Device", "Device", false },
    { "Output", "Output", false },
    { "Buffer Size", "Buffer Sizes", false },
    { "Sample Rate", "Sample Rate", false },
    { "Global BPM", "Global BPM", false },
    { "UI Zoom Factor", "Scale Factor", false },
    { "Use OpenGL", "Open GL", false },
    { "Streaming Mode", "Hard Disk", false },
    { "Max Voices", "Voice Amount", false },
    { "", "Clear MIDI CC", true },
    { "", "Change sample folder location", true },
    { "", "Toggle Debug Mode", true },
} };

// Distance from the top of one row to the next. The panel's fromDynamicObject counts with its own
// 40, so the two have to change together.
constexpr int rowHeight = 40;

/** Stored zoom factors are written as text and read back; a tolerance lets 1.1 find its own entry. */
bool isSameFactor (double a, double b) { return std::abs (a - b) < 1.0e-6; }
} // namespace

// One id per Row in enum order, then ScaleFactorList at index 13, which holds the zoom factors
// instead of a row switch.
const std::array<const char*, CustomSettingsWindow::numRows + 1>& CustomSettingsWindow::getPropertyIds()
{
    static constexpr std::array<const char*, numRows + 1> ids { "Driver",        "Device",        "Output",
                                                                 "BufferSize",    "SampleRate",    "GlobalBPM",
                                                                 "ScaleFactor",   "UseOpenGL",     "StreamingMode",
                                                                 "VoiceAmountMultiplier", "ClearMidiCC", "SampleLocation",
                                                                 "DebugMode",     "ScaleFactorList" };
    return ids;
}

CustomSettingsWindow::CustomSettingsWindow (MainController& owner, bool buildEntriesNow)
    : font (fonts::bold (14.0f)), controller (owner), scriptedLookAndFeel (createScriptLookAndFeel (owner))
{
    rowsOn.fill (true);
    rowsOn[(size_t) Row::UseOpenGL] = false;

    for (int i = 0; i < numRows; ++i)
    {
        const auto& info = rowInfo[(size_t) i];

        if (info.isButton)
        {
            auto button = std::make_unique<juce::TextButton> (info.controlName);
            button->setName (info.controlName);
            button->addListener (this);
            button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
            button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
            controls[(size_t) i] = std::move (button);
        }
        else
        {
            auto box = std::make_unique<juce::ComboBox> (info.controlName);
            box->addListener (this);
            controls[(size_t) i] = std::move (box);
        }

        addAndMakeVisible (*controls[(size_t) i]);
    }

    for (auto& control : controls)
    {
        control->setColour ((int) 0xFF123532, juce::Colour (0x00000000));
        control->setColour ((int) 0xFF123533, juce::Colour (0x66333333));
        control->setColour ((int) 0xFF123534, juce::Colour (0xFB111111));
        control->setColour ((int) 0xFF123535, juce::Colour (0x4CFFFFFF));
        control->setColour ((int) 0xFF123536, juce::Colour (0xFFFFFFFF));
    }

    setColour (textColourId, juce::Colours::white);

    if (buildEntriesNow)
        rebuildEntries();

    for (auto& control : controls)
        control->setLookAndFeel (scriptedLookAndFeel != nullptr ? scriptedLookAndFeel.get() : &lookAndFeel);

    // Comes after the controls are created because it triggers resized, which dereferences them.
    setSize (320, 400);
}

// Detaches the controls from the look-and-feels this object owns, so that none still refers to one
// while the members are destroyed.
CustomSettingsWindow::~CustomSettingsWindow()
{
    for (auto& control : controls)
        control->setLookAndFeel (nullptr);
}

void CustomSettingsWindow::setZoomFactors (const juce::Array<double>& factors)
{
    zoomFactors = factors;
    rebuildEntries();
}

// Fills the boxes and selects the stored settings, all with dontSendNotification: a notification
// would reach comboBoxChanged, write the settings again and bring up the OpenGL message without
// the user having chosen anything.
void CustomSettingsWindow::rebuildEntries()
{
    auto& settings = controller.getSettingManager();

    auto& zoom = box (Row::ScaleFactor);
    zoom.clear (juce::dontSendNotification);

    // Ids start at 1 because a ComboBox reserves 0 for no selection. A factor of 0.75 at index 1
    // becomes "75%" with id 2.
    for (int i = 0; i < zoomFactors.size(); ++i)
        zoom.addItem (juce::String ((int) (zoomFactors[i] * 100.0)) + "%", i + 1);

    // A stored factor that isn't in the list leaves the box without a selection.
    for (int i = 0; i < zoomFactors.size(); ++i)
        if (isSameFactor (zoomFactors[i], settings.getGlobalScaleFactor()))
            zoom.setSelectedId (i + 1, juce::dontSendNotification);

    auto& streaming = box (Row::StreamingMode);
    streaming.clear (juce::dontSendNotification);
    streaming.addItem ("Fast - SSD", 1);
    streaming.addItem ("Slow - HDD", 2);

    auto& voices = box (Row::VoiceAmountMultiplier);
    voices.clear (juce::dontSendNotification);

    // The multiplier is the item id and divides 256, so a bigger one means fewer voices: 1 gives
    // 256, 2 gives 128, 4 gives 64 and 8 gives 32. comboBoxChanged can therefore store the id as
    // it is.
    for (const auto multiplier : { 1, 2, 4, 8 })
        voices.addItem (juce::String (256 / multiplier) + " voices", multiplier);

    voices.setSelectedId (settings.voiceAmountMultiplier.load(), juce::dontSendNotification);

    auto& openGl = box (Row::UseOpenGL);
    // Emptied first: the rebuild that setting the zoom factors causes would otherwise list both choices twice.
    openGl.clear (juce::dontSendNotification);
    openGl.addItem ("Yes", 1);
    openGl.addItem ("No", 2);
    openGl.setSelectedId (settings.useOpenGL ? 1 : 2, juce::dontSendNotification);

    // diskMode is an item index, not an id: 0 is "Fast - SSD" and 1 is "Slow - HDD".
    streaming.setSelectedItemIndex (settings.diskMode.load(), juce::dontSendNotification);
}

void CustomSettingsWindow::comboBoxChanged (juce::ComboBox* changed)
{
    auto& settings = controller.getSettingManager();

    if (changed == &box (Row::ScaleFactor))
    {
        // The index is -1 when nothing is selected, which the range check turns away before
        // zoomFactors is read.
        if (const auto index = changed->getSelectedItemIndex(); juce::isPositiveAndBelow (index, zoomFactors.size()))
            settings.setGlobalScaleFactor (zoomFactors[index], juce::sendNotificationSync);
    }
    else if (changed == &box (Row::UseOpenGL))
    {
        settings.useOpenGL = changed->getSelectedItemIndex() == 0;
        controller.getPrompts().showMessage ("Open GL Setting changed", "Close this window and reopen it in order to apply the changes",
                                             Prompts::Severity::Info);
    }
    else if (changed == &box (Row::StreamingMode))
    {
        const auto mode = std::max (0, changed->getSelectedItemIndex());
        settings.diskMode = mode;
        controller.getSampleManager().setDiskMode (mode);
    }
    else if (changed == &box (Row::VoiceAmountMultiplier))
    {
        settings.voiceAmountMultiplier = changed->getSelectedId();
        controller.refreshVoiceLimits();
    }
}

void CustomSettingsWindow::buttonClicked (juce::Button* button)
{
    if (button == &getControl (Row::ClearMidiCC))
    {
        // Held while the assignments are cleared, so that code on another thread that takes the
        // controller's lock has to wait.
        const juce::ScopedLock lock (controller.getLock());
        controller.getMidiAutomationHandler().clear();
    }
    else if (button == &getControl (Row::SampleLocation))
    {
        Prompts::FileRequest request;
        request.kind = Prompts::FileRequest::Kind::Folder;
        request.title = "Select new Sample folder";
        request.wildcard = "*";
        request.start = controller.getFrontendHandler().getSampleLocation();

        // The answer may come after the page is gone, so the callback holds a SafePointer and
        // checks it before touching anything. An empty optional or a path that isn't an existing
        // directory ends it without a change.
        controller.getPrompts().chooseFile (request, [safe = juce::Component::SafePointer (this)] (std::optional<juce::File> folder) {
            if (safe == nullptr || ! folder || ! folder->isDirectory())
                return;

            auto& owner = safe->controller;
            auto& frontend = owner.getFrontendHandler();

            if (frontend.setSampleLocation (*folder).failed())
                return;

            // The references are checked before the result is asked for, and the message appears
            // only if all samples were found.
            frontend.checkAllSampleReferences();

            if (frontend.areAllSamplesFound())
                owner.getPrompts().showMessage ("Sample Folder relocated", "You need to close and reopen the plugin to complete this step",
                                                Prompts::Severity::Info);

            safe->repaint();
        });
    }
    else if (button == &getControl (Row::DebugMode))
    {
        auto& logger = controller.getDebugLogger();
        logger.isLogging() ? logger.stopLogging() : logger.startLogging();
    }
}

// Stacks the switched-on rows from y = 10 and closes the gaps of those that are off. paint walks
// the rows with the same arithmetic, so a change to one belongs in the other.
void CustomSettingsWindow::resized()
{
    auto y = 10;

    for (int i = 0; i < numRows; ++i)
    {
        auto& control = *controls[(size_t) i];

        // A row switched on again shows again.
        control.setVisible (rowsOn[(size_t) i]);

        if (! rowsOn[(size_t) i])
            continue;

        // Leaves one empty slot above the debug button for the sample path that paint draws there.
        // With all thirteen rows on, the path sits at y = 10 + 12 * 40 = 490 and the button at
        // 530.
        if (i == (int) Row::DebugMode && rowsOn[(size_t) Row::SampleLocation])
            y += rowHeight;

        if (rowInfo[(size_t) i].isButton)
            control.setBounds (10, y, getWidth() - 20, 30);
        else
            control.setBounds (getWidth() / 2 - 20, y, getWidth() / 2, 30);

        y += rowHeight;
    }
}

void CustomSettingsWindow::paint (juce::Graphics& g)
{
    g.setColour (findColour (textColourId));
    g.setFont (font);

    auto y = 10;

    for (int i = 0; i < numRows; ++i)
    {
        if (! rowsOn[(size_t) i])
            continue;

        // Stops here so that y stays at the slot below the other rows, where the sample path goes.
        if (i == (int) Row::DebugMode)
            break;

        if (! rowInfo[(size_t) i].isButton)
            g.drawText (rowInfo[(size_t) i].label, 0, y, getWidth() / 2 - 30, 30, juce::Justification::centredRight, true);

        y += rowHeight;
    }

    if (rowsOn[(size_t) Row::SampleLocation])
    {
        const auto folder = controller.getFrontendHandler().getSubDirectory (FileHandlerBase::Samples);
        g.drawText ("Sample Location:", 15, y, getWidth() - 30, 30, juce::Justification::centredTop, true);
        g.drawText (folder.getFullPathName(), 10, y, getWidth() - 20, 30, juce::Justification::centredBottom, true);
    }
}

//==============================================================================
CustomSettingsWindowPanel::CustomSettingsWindowPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    const auto& ids = CustomSettingsWindow::getPropertyIds();

    for (int i = 0; i < CustomSettingsWindow::numRows; ++i)
        registerProperty (ids[(size_t) i], true);

    registerProperty (ids.back(), juce::Array<juce::var> { 0.5, 0.75, 1.0, 1.25, 1.5, 2.0 });

    setDefaultPanelColour (PanelColour::bgColour, juce::Colours::black);
    setDefaultPanelColour (PanelColour::textColour, juce::Colours::white);

    auto& controller = *getMainController();
    viewport = std::make_unique<juce::Viewport>();
    window = std::make_unique<CustomSettingsWindow> (controller, true);
    // The false leaves ownership with window; the viewport must not delete the page as well.
    viewport->setViewedComponent (window.get(), false);
    viewport->setScrollBarsShown (true, false, true, false);
    addAndMakeVisible (*viewport);

    if ((scriptedLookAndFeel = createScriptLookAndFeel (controller)))
        viewport->setLookAndFeel (scriptedLookAndFeel.get());

    window->setFont (fonts::bold (14.0f));
}

CustomSettingsWindowPanel::~CustomSettingsWindowPanel()
{
    // Both go here, before scriptedLookAndFeel, which the viewport may still point to, is
    // destroyed as a member.
    window.reset();
    viewport.reset();
}

void CustomSettingsWindowPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    auto numOn = 0;

    for (int i = 0; i < CustomSettingsWindow::numRows; ++i)
    {
        const bool on = getPropertyWithDefault (object, numBaseProperties + i);
        window->setRowEnabled ((CustomSettingsWindow::Row) i, on);
        numOn += on ? 1 : 0;
    }

    const auto sampleLocation = window->isRowEnabled (CustomSettingsWindow::Row::SampleLocation);
    // Counts 40 per row plus 40 for the sample path: thirteen rows give 13 * 40 + 40 = 560,
    // exactly where a debug button at y = 530 with a height of 30 ends. The width is provisional,
    // as resized replaces it with one taken from the tile.
    window->setSize (320, 40 * numOn + (sampleLocation ? 40 : 0));
    window->setColour (CustomSettingsWindow::textColourId, findPanelColour (PanelColour::textColour));
    window->setFont (getFont());

    if (const auto list = getPropertyWithDefault (object, numBaseProperties + CustomSettingsWindow::numRows); list.isArray())
    {
        juce::Array<double> factors;

        for (const auto& factor : *list.getArray())
            factors.add ((double) factor);

        window->setZoomFactors (factors);
    }

    // setSize lays the page out only when the size changes. Turning one row off and another on
    // keeps the height, so the layout is asked for here.
    window->resized();
    window->repaint();
}

juce::var CustomSettingsWindowPanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();
    using R = CustomSettingsWindow::Row;

    // Holds all thirteen rows. The index comes from the enum value, so the order of this list has
    // no effect on which property a flag goes to.
    for (const auto row : { R::Driver, R::Device, R::Output, R::BufferSize, R::SampleRate, R::GlobalBPM, R::StreamingMode, R::ScaleFactor,
                            R::VoiceAmountMultiplier, R::ClearMidiCC, R::SampleLocation, R::DebugMode, R::UseOpenGL })
        storePropertyInObject (object, numBaseProperties + (int) row, window->isRowEnabled (row));

    juce::Array<juce::var> factors;

    for (const auto factor : window->getZoomFactors())
        factors.add (factor);

    storePropertyInObject (object, numBaseProperties + CustomSettingsWindow::numRows, factors);
    return object;
}

void CustomSettingsWindowPanel::resized()
{
    viewport->setBounds (5, 5, std::max (0, getWidth() - 10), std::max (0, getHeight() - 10));
    const auto* tile = getParentTile();
    // Without a parent tile, or with a folded one, the width counts as 0 and so does the page's;
    // the page keeps its height either way. A tile 400 wide gives a page 395 wide.
    const auto tileWidth = tile != nullptr && ! tile->getLayoutData().isFolded() ? tile->getWidth() : 0;
    window->setSize (std::max (0, tileWidth - 5), window->getHeight());
}
} // namespace vexa
