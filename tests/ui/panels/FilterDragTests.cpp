/*
 * Drives the drag overlay of a CurveEq with simulated mouse input and menu item ids, then checks
 * the band attributes, handles and menus that result. The fixture adds an equaliser under the id
 * "Eq" and opens a panel that names this id, so overlay and test work on the same module. Changes
 * made at the EQ reach the overlay through the message loop, so a test pumps it until the handles
 * exist or calls updateFilters() to have them at once. The overlay's first two children are the
 * spectrum and the graph, so band n has its handle at child n + 2.
 */
#include "core/processors/synths/ModulatorSynthChain.h"
#include "data/ring/SimpleRingBuffer.h"
#include "modules/effects/CurveEq.h"
#include "modules/effects/EffectModules.h"
#include "support/Painting.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/modules/FilterDragOverlay.h"
#include "ui/tiles/TileFixture.h"

#include <map>

namespace vexa::test
{
namespace
{
struct FilterDrag : TileFixture
{
    FilterDrag()
    {
        // The module types, the panel types and the EQ come before setContent(), because the JSON
        // names a panel type and a processor id that have to exist by then.
        registerEffectModules (controller.getModuleRegistry());
        registerPanels (controller);
        eq = &addModule<CurveEq> (effects(), "CurveEq", "Eq");
        root.setSize (600, 300);
        root.setContent (json (R"({ "Type": "DraggableFilterPanel", "ProcessorId": "Eq", "UseUndoManager": true })"));
        // The cast to a reference throws if another panel type was opened. getContent() gives a
        // pointer instead, which several tests check against null before they use it.
        overlay = dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel()).getContent<FilterDragOverlay>();
        showInWindow (root);
    }

    // The EQ keeps the parameters of its bands in one flat list, BandOffset entries to a band. The
    // gain of band 2 is therefore at 2 * BandOffset + Gain, and for band 0 the parameter is the
    // whole index.
    float attribute (int band, int parameter) const { return eq->getAttribute (band * CurveEq::BandOffset + parameter); }
    void setAttribute (int band, int parameter, float value) const
    {
        eq->setAttribute (band * CurveEq::BandOffset + parameter, value, juce::sendNotificationSync);
    }

    /** Adds the bands and waits for their handles, which come after the spectrum and the graph. */
    juce::Component& addBands (std::initializer_list<std::pair<double, double>> bands)
    {
        for (const auto& [frequency, gain] : bands)
            eq->addFilterBand (frequency, gain);

        // Waits for two fixed children plus one handle for every band the EQ holds, so two bands
        // in an empty EQ mean four children. The check is an EXPECT because an ASSERT returns
        // without a value and would not compile in a method that returns a reference.
        EXPECT_TRUE (pumpUntil ([&] { return overlay->getNumChildComponents() == 2 + eq->getNumFilterBands(); }));
        // Child 2 is the handle of band 0, whichever bands were just added.
        return *overlay->getChildComponent (2);
    }

    CurveEq* eq = nullptr;
    // Belongs to the panel's content, so it has to be fetched again after every root.setContent().
    FilterDragOverlay* overlay = nullptr;
};

TEST_F (FilterDrag, APressAddsABandWhereTheTooltipSaysAndUndoRemovesIt)
{
    ASSERT_NE (overlay, nullptr);
    const juce::Point<float> spot (200.0f, 100.0f);
    // Read before the press, while the spot is still empty and the text tells where a new band
    // would go.
    const auto tooltip = overlay->getTooltipFor (spot);

    WindowMouse (*overlay).move (spot).down (spot).up();
    ASSERT_EQ (eq->getNumFilterBands(), 1);
    // Builds the tooltip from the stored values: the gain with one decimal and the frequency cut,
    // not rounded, to whole Hz. A band at 3 dB and 523.7 Hz would read "3.0 dB / 523 Hz".
    EXPECT_EQ (juce::String (attribute (0, CurveEq::Gain), 1) + " dB / " + juce::String ((int) attribute (0, CurveEq::Freq)) + " Hz", tooltip);
    savePicture (paintToImage (*overlay), "filter-drag");

    // The press can be undone because the fixture's panel is opened with "UseUndoManager" set.
    undoManager().undo();
    EXPECT_EQ (eq->getNumFilterBands(), 0);
}

TEST_F (FilterDrag, ABandAddedByAPressFollowsTheDragThatGoesOn)
{
    ASSERT_NE (overlay, nullptr);
    const juce::Point<float> press (200.0f, 100.0f), end (300.0f, 160.0f);

    // One unbroken gesture: the press creates the band and the drags move it without a second
    // press. Both drag points are shifted right by one pixel, so the mouse stops at x = 301 while
    // the band is expected at 300.
    WindowMouse (*overlay).down (press).drag (press.translated (1.0f, 0.0f)).drag (end.translated (1.0f, 0.0f)).up();
    ASSERT_EQ (eq->getNumFilterBands(), 1);
    EXPECT_NEAR (attribute (0, CurveEq::Freq), overlay->xToFreq (end.x), overlay->xToFreq (end.x) * 0.02) << "within a pixel";
    EXPECT_NEAR (attribute (0, CurveEq::Gain), overlay->gainFromY (end.y), 0.5);
    // An index of -1 means that no band is selected, so the release has to let go of the band that
    // the press had taken.
    EXPECT_EQ (overlay->getSelectedIndex(), -1);
}

TEST_F (FilterDrag, ADoubleClickWithResetLeavesTheBandFlatAndDisabled)
{
    // Opens the panel again with other options. This replaces the content, so the overlay found by
    // the fixture must not be used any longer.
    root.setContent (json (R"({ "Type": "DraggableFilterPanel", "ProcessorId": "Eq", "ResetOnDoubleClick": true })"));
    overlay = dynamic_cast<PanelWithProcessorConnection&> (*root.getCurrentFloatingPanel()).getContent<FilterDragOverlay>();
    ASSERT_NE (overlay, nullptr);
    eq->addFilterBand (1000.0, 4.0);
    ASSERT_TRUE (pumpUntil ([&] { return overlay->getNumChildComponents() == 3; })) << "the EQ tells of its new band";

    auto& handle = *overlay->getChildComponent (2);
    const auto centre = handle.getLocalBounds().getCentre().toFloat();
    // Both clicks go through one WindowMouse at the same point, so that they count as a double
    // click.
    WindowMouse (handle).click (centre).click (centre);
    // The band started at 4 dB and enabled, so both zeros come from the double click.
    EXPECT_EQ (attribute (0, CurveEq::Gain), 0.0f);
    EXPECT_EQ (attribute (0, CurveEq::Enabled), 0.0f);
}

TEST_F (FilterDrag, ADeletedBandComesBackAtItsIndex)
{
    for (const auto frequency : { 100.0, 1000.0, 5000.0 })
        eq->addFilterBand (frequency, 3.0);

    // Creates the handles right away instead of waiting for the EQ's message.
    overlay->updateFilters();
    overlay->removeBand (0);
    EXPECT_EQ (eq->getNumFilterBands(), 2);
    // The bands behind the deleted one move down, so 1000 Hz goes from index 1 to index 0.
    EXPECT_NEAR (attribute (0, CurveEq::Freq), 1000.0f, 1.0f);

    undoManager().undo();
    ASSERT_EQ (eq->getNumFilterBands(), 3);
    // Undo has to insert the band where it was. If it were appended, index 0 would still hold 1000
    // Hz and index 2 would hold 100 Hz.
    EXPECT_NEAR (attribute (0, CurveEq::Freq), 100.0f, 1.0f);
    EXPECT_NEAR (attribute (2, CurveEq::Freq), 5000.0f, 1.0f);
}

TEST_F (FilterDrag, WithoutResizingAPressDragsTheHandleWithTheNearestLeftEdge)
{
    addBands ({ { 100.0, 0.0 }, { 5000.0, 0.0 } });
    // With resizing off, a press on an empty spot adds no band but takes hold of an existing one,
    // which is why the count is still two at the end.
    overlay->setAllowFilterResizing (false);
    // getPosition() gives the centre of a handle, so the press lies three pixels to the right of
    // the centre of band 1, at a height of 30 pixels.
    const juce::Point<float> press ((float) overlay->getPosition (1).x + 3.0f, 30.0f);

    WindowMouse mouse (*overlay);
    mouse.down (press);
    EXPECT_EQ (overlay->getSelectedIndex(), 1);
    mouse.drag (press.translated (-20.0f, 0.0f)).drag (press.translated (-60.0f, 0.0f)).up();

    ASSERT_EQ (eq->getNumFilterBands(), 2);
    // Band 0 keeps its frequency, which shows that the press took band 1. The moved band is only
    // held between two bounds: clearly below its old 5000 Hz, but still far from its neighbour.
    EXPECT_NEAR (attribute (0, CurveEq::Freq), 100.0f, 1.0f);
    EXPECT_LT (attribute (1, CurveEq::Freq), 4000.0f);
    EXPECT_GT (attribute (1, CurveEq::Freq), 1000.0f);
}

TEST_F (FilterDrag, AHandleDraggedFromBesideItIsNoLongerHoveredOnceReleased)
{
    // Draws nothing and keeps what the overlay passes for each band, so that the hover flag can be
    // read without looking at pixels.
    struct RecordingLook : juce::LookAndFeel_V4, FilterDragOverlay::LookAndFeelMethods
    {
        void drawFilterDragHandle (juce::Graphics&, juce::Component&, int index, juce::Rectangle<float>, const DragData& data,
                                   const juce::Font&) override
        {
            drawn[index] = data;
        }

        std::map<int, DragData> drawn;
    } look;

    addBands ({ { 100.0, 0.0 }, { 5000.0, 0.0 } });
    overlay->setAllowFilterResizing (false);
    overlay->setLookAndFeel (&look);
    // Clears the record before it paints, so an old entry can't answer for a handle that was not
    // drawn: at() throws if the band is missing.
    const auto hovered = [&] (int band) {
        look.drawn.clear();
        paintToImage (*overlay);
        return look.drawn.at (band).hover;
    };

    // The press lies beside the handle and the handle keeps that distance from the mouse as it is dragged.
    const juce::Point<float> press ((float) overlay->getPosition (1).x + 3.0f, 30.0f);
    WindowMouse mouse (*overlay);
    mouse.down (press).drag (press.translated (-20.0f, 0.0f)).drag (press.translated (-60.0f, 0.0f));
    EXPECT_TRUE (hovered (1)) << "while it is dragged";

    mouse.up();
    // Band 1 has its handle at child 3. The mouse must really be off it here, or the hover check
    // that follows would prove nothing.
    ASSERT_FALSE (overlay->getChildComponent (3)->isMouseOver());
    EXPECT_FALSE (hovered (1)) << "the mouse is not over it";
    EXPECT_FALSE (hovered (0));
    // The look is a local of this test while the overlay belongs to the fixture, so it is taken
    // off before it goes out of scope.
    overlay->setLookAndFeel (nullptr);
}

TEST_F (FilterDrag, AShiftDragAndTheWheelChangeTheQ)
{
    auto& handle = addBands ({ { 1000.0, 6.0 } });
    const auto centre = handle.getLocalBounds().getCentre().toFloat();
    // The drag of 30 pixels as a share of the overlay's height, which is how far it moves the
    // normalised Q. At a height of 300 this is 0.1.
    const auto d = 30.0f / (float) overlay->getHeight();

    // The Q runs from 0.3 to 9, skewed so that 1 lies in the middle.
    const auto skew = std::log (0.5) / std::log (0.7 / 8.7);
    // Turns a normalised position into a Q: 0 gives 0.3, 0.5 gives 1 and 1 gives 9. With d at 0.1,
    // 0.6 gives about 1.66 and 0.4 about 0.61.
    const auto fromNormalised = [skew] (double n) { return (float) (0.3 + 8.7 * std::pow (n, 1.0 / skew)); };

    // Dragging down raises the Q of a boosted band and lowers that of a cut one, so the sign of
    // the gain decides the direction.
    for (const auto& [gain, expected] : { std::pair (6.0f, fromNormalised (0.5 + d)), { -6.0f, fromNormalised (0.5 - d) } })
    {
        setAttribute (0, CurveEq::Gain, gain);
        // Each pass starts from a Q of 1, the middle of the range, because the expected value is
        // counted from there.
        setAttribute (0, CurveEq::Q, 1.0f);
        WindowMouse (handle, juce::ModifierKeys::shiftModifier).down (centre).drag (centre.translated (0.0f, 15.0f)).drag (centre.translated (0.0f, 30.0f)).up();
        EXPECT_NEAR (attribute (0, CurveEq::Q), expected, 0.01f) << gain;
    }

    // Each row holds gain, Q, wheel delta and expected Q. A positive delta lowers the Q of a
    // boosted band and raises that of a cut one. The step grows with the Q, 0.3 from 1 and 0.6
    // from 2 at a delta of 0.5, but from 7 it is 1 and not 2.1. It is not proportional to the
    // delta: 0.05 still moves a Q of 1 by 0.2.
    const std::tuple<float, float, float, float> wheels[] = {
        { 6.0f, 1.0f, 0.05f, 0.8f }, { -6.0f, 1.0f, 0.05f, 1.2f }, { 6.0f, 1.0f, 0.5f, 0.7f },
        { -6.0f, 1.0f, 0.5f, 1.3f }, { -6.0f, 7.0f, 0.5f, 8.0f }, { 6.0f, 2.0f, 0.5f, 1.4f },
    };

    for (const auto& [gain, q, delta, expected] : wheels)
    {
        setAttribute (0, CurveEq::Gain, gain);
        setAttribute (0, CurveEq::Q, q);
        Mouse (handle).wheel (centre, delta);
        EXPECT_NEAR (attribute (0, CurveEq::Q), expected, 1.0e-4f) << gain << " " << q << " " << delta;
    }
}

TEST_F (FilterDrag, DeletingAllBandsIsOneUndoStepEachAndTheBandMenuSetsTypeAndState)
{
    addBands ({ { 100.0, 3.0 }, { 1000.0, 3.0 }, { 5000.0, 3.0 } });
    // A band index of -1 addresses the global menu, where item 1 deletes every band.
    overlay->popupMenuAction (1, -1);
    EXPECT_EQ (eq->getNumFilterBands(), 0);

    // Each undo brings back one band. Were the deletion a single step, the first undo would
    // already give three.
    for (const auto count : { 1, 2, 3 })
    {
        undoManager().undo();
        EXPECT_EQ (eq->getNumFilterBands(), count);
    }

    // The undone bands need their handles again, two fixed children plus three, before the menu
    // acts on band 1.
    ASSERT_TRUE (pumpUntil ([&] { return overlay->getNumChildComponents() == 5; }));
    // Item 10000 toggles the state: the first call disables the enabled band and the second one
    // enables it again.
    overlay->popupMenuAction (10000, 1);
    EXPECT_EQ (attribute (1, CurveEq::Enabled), 0.0f);
    overlay->popupMenuAction (10000, 1);
    EXPECT_EQ (attribute (1, CurveEq::Enabled), 1.0f);

    for (const auto type : { 3, 0, 4 })
    {
        // The type items start at 8000, so 8003 stores type 3.
        overlay->popupMenuAction (8000 + type, 1);
        EXPECT_EQ (attribute (1, CurveEq::Type), (float) type);
    }

    // Item 9000 deletes just the band it is called for, which leaves two of three.
    overlay->popupMenuAction (9000, 1);
    EXPECT_EQ (eq->getNumFilterBands(), 2);
}

TEST_F (FilterDrag, AHandleFollowsItsBandWhenItChangesElsewhere)
{
    auto& handle = addBands ({ { 1000.0, 0.0 } });
    setAttribute (0, CurveEq::Freq, 5000.0f);
    setAttribute (0, CurveEq::Gain, 12.0f);
    // The attributes were set at the EQ and not through the overlay, so the handle moves only once
    // the message loop has run.
    EXPECT_TRUE (pumpUntil ([&] { return handle.getBounds().getCentre() == overlay->getPosition (0); }));
    EXPECT_GT (handle.getX(), 300);
}

TEST_F (FilterDrag, DraggingPastTheEdgeKeepsTheFrequencyInRange)
{
    eq->addFilterBand (1000.0, 0.0);
    // The handle has to exist before the press, which would otherwise add a second band at this
    // spot.
    overlay->updateFilters();
    const auto start = overlay->getPosition (0).toFloat();

    WindowMouse (*overlay).down (start).drag (start.translated (2000.0f, 0.0f)).up();
    EXPECT_LE (attribute (0, CurveEq::Freq), 20000.0f);
    // The lower bound shows that the drag was followed up to the edge and not merely ignored for
    // leaving the overlay.
    EXPECT_GT (attribute (0, CurveEq::Freq), 10000.0f);

    // Asks for the position again, since the first drag has moved the handle.
    WindowMouse (*overlay).down (overlay->getPosition (0).toFloat()).drag ({ -3000.0f, start.y }).up();
    EXPECT_GE (attribute (0, CurveEq::Freq), 20.0f);
}
TEST_F (FilterDrag, TheGlobalMenuOffersTheAnalyserUnlessItsModeSaysNo)
{
    // Fills a new menu on each call, because the entries depend on the overlay's settings at that
    // moment.
    const auto itemsOf = [&] {
        juce::PopupMenu menu;
        overlay->fillPopupMenu (menu, -1);
        juce::StringArray items;

        for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
            items.add (item.getItem().text);

        return items.joinIntoString (",");
    };

    EXPECT_EQ (itemsOf(), "Delete all bands,Enable Spectrum Analyser,Cancel");
    overlay->popupMenuAction (2, -1);
    // Item 2 switches the analyser on, which shows in the EQ's display buffer becoming active.
    EXPECT_TRUE (dynamic_cast<SimpleRingBuffer&> (*eq->getComplexBaseType (plyx::ExternalData::DataType::DisplayBuffer, 0)).isActive());

    overlay->setSpectrumAnalyserMode (2);
    overlay->setAllowFilterResizing (false);
    // Analyser mode 2 and the ban on resizing together take both other entries away.
    EXPECT_EQ (itemsOf(), "Cancel");
}
TEST_F (FilterDrag, TheBandMenuShowsATypeIconAndADrawingLookReachesTheGraphAndTheSpectrum)
{
    WindowMouse (*overlay).move ({ 200.0f, 100.0f }).down ({ 200.0f, 100.0f }).up();
    ASSERT_EQ (eq->getNumFilterBands(), 1);
    juce::PopupMenu menu;
    overlay->fillPopupMenu (menu, 0);
    juce::StringArray withIcons;

    // Only the five type items count, ids 8000 to 8004, and an icon that draws nothing counts as
    // missing.
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        if (item.getItem().itemID >= 8000 && item.getItem().itemID <= 8004 && item.getItem().image != nullptr
            && ! item.getItem().image->getDrawableBounds().isEmpty())
            withIcons.add (item.getItem().text);

    EXPECT_EQ (withIcons.joinIntoString (","), "Low Pass,High Pass,Low Shelf,High Shelf,Peak");

    const FilterDragOverlay::Factory icons;
    EXPECT_EQ (icons.getIds().joinIntoString (","), "low-pass,high-pass,low-shelf,high-shelf,peak");
    EXPECT_FALSE (icons.createPath ("High Shelf").isEmpty()) << "matched as a link name";
    EXPECT_TRUE (icons.createPath ("band-pass").isEmpty());

    juce::Image sheet (juce::Image::ARGB, 5 * 40, 40, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);

    for (int i = 0; i < icons.getIds().size(); ++i)
        fillPathWithin (g, icons.createPath (icons.getIds()[i]), juce::Rectangle<float> ((float) i * 40.0f, 0.0f, 40.0f, 40.0f).reduced (6.0f));

    savePicture (sheet, "filter-type-icons");

    // Overrides nothing: the test only asks whether this object arrives at both children of the
    // overlay.
    struct DrawingLook : juce::LookAndFeel_V4, FilterGraph::LookAndFeelMethods, RingBufferComponentBase::LookAndFeelMethods
    {
    } look;

    overlay->setLookAndFeel (&look);
    EXPECT_EQ (overlay->getGraph().getEditorLookAndFeel<FilterGraph::LookAndFeelMethods>(), &look);
    EXPECT_EQ (overlay->getSpectrum().getEditorLookAndFeel<RingBufferComponentBase::LookAndFeelMethods>(), &look);
    // The graph and the spectrum were each given the look, so each has to let go of it before the
    // local object ends.
    overlay->getGraph().setEditorLookAndFeel (nullptr, false);
    overlay->getSpectrum().setEditorLookAndFeel (nullptr, false);
    overlay->setLookAndFeel (nullptr);
}
TEST_F (FilterDrag, AHandleIsDrawnWithItsTypeNameAndWithoutHoverWhileItsMenuIsOpen)
{
    struct RecordingLook : juce::LookAndFeel_V4, FilterDragOverlay::LookAndFeelMethods
    {
        // Keeps the data of the last handle drawn, which is enough because the test has a single
        // band.
        void drawFilterDragHandle (juce::Graphics&, juce::Component&, int, juce::Rectangle<float>, const DragData& data,
                                   const juce::Font&) override
        {
            last = data;
        }

        DragData last;
    } look;

    eq->addFilterBand (1000.0, 4.0);
    eq->setAttribute (CurveEq::Type, 0.0f, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return overlay->getNumChildComponents() == 3; }));
    overlay->setLookAndFeel (&look);

    auto& handle = *overlay->getChildComponent (2);
    const auto centre = handle.getLocalBounds().getCentre().toFloat();
    const auto drawn = [&] {
        paintToImage (*overlay);
        return look.last;
    };

    WindowMouse (handle).move (centre);
    EXPECT_TRUE (drawn().hover);
    EXPECT_EQ (drawn().type, "LowPass") << "the filter modes' own name";

    WindowMouse (handle, juce::ModifierKeys::rightButtonModifier).down (centre).up();
    ASSERT_EQ (prompts.numMenus, 1);
    EXPECT_FALSE (drawn().hover) << "the band's menu is open";

    // Lets the message loop finish the menu, after which the handle may show hover again.
    pumpPending();
    // Leaves the handle by 40 pixels and comes back, so that the mouse enters it anew.
    WindowMouse (handle).move (centre + juce::Point<float> (0.0f, 40.0f)).move (centre);
    EXPECT_TRUE (drawn().hover) << "the closed menu hides it no longer";
    overlay->getGraph().setEditorLookAndFeel (nullptr, false);
    overlay->setLookAndFeel (nullptr);
}
} // namespace
} // namespace vexa::test
