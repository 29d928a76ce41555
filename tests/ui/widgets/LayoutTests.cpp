/*
 * Drives the layout widgets as a user and the message loop would and checks the numbers that come
 * out: zoom and placement in a viewport, its popups and content changes, a menu bar that is
 * rebuilt, sizes asked for by nested components, tree searches, shortcuts, and OpenGL clients
 * sharing a context. Much of that work is posted, timed or rendered elsewhere, so a step that
 * starts it is followed by test::pumpPending() or test::pumpUntil() before the result is read. The
 * Zooming tests share a fixture with a 400 by 300 viewport; the others build their own components.
 */
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/WidgetTesting.h"
#include "ui/widgets/layout/ComponentWithPreferredSize.h"
#include "ui/widgets/layout/GlContextHolder.h"
#include "ui/widgets/layout/TopLevelWindowWithKeyMappings.h"
#include "ui/widgets/layout/WrapperWithMenuBarBase.h"

namespace vexa
{
namespace
{
// Content of a known size with squares of 20 pixels, red at the top left and then alternating, so
// that one pixel tells which part of the board lies there. The name shows which content a viewport
// holds at the moment.
struct Board final : juce::Component
{
    Board (const juce::String& name, int width, int height) : Component (name) { setSize (width, height); }
    void paint (juce::Graphics& g) override
    {
        g.fillCheckerBoard (getLocalBounds().toFloat(), 20, 20, juce::Colours::red, juce::Colours::white);
    }
};

// The viewport has its content before it has a size, so the constructor pumps once to let the
// placement settle. The 200 by 100 board then sits at ((400 - 200) / 2, (300 - 100) / 2) = (100,
// 100) with zoom 1, and each test starts from there.
struct Zooming : testing::Test
{
    Zooming()
    {
        viewport.setSize (400, 300);
        test::pumpPending();
    }

    // getBoundsInParent() includes a component's transform, so the result shows the size on screen
    // and not the board's own. The content is asked for anew because it can be replaced.
    juce::Rectangle<int> getPlaced() const { return viewport.getContent()->getBoundsInParent(); }

    ZoomableViewport viewport { std::make_unique<Board> ("First", 200, 100) };
};

TEST_F (Zooming, KeepsThePointUnderTheMouse)
{
    EXPECT_EQ (getPlaced(), juce::Rectangle (100, 100, 200, 100));

    // The wheel moves the board 13 pixels down and not sideways. The mouse is now over the board's
    // own point (130 - 100, 130 - 113) = (30, 17), which the zooming below has to keep there.
    test::Mouse (viewport).move ({ 130, 130 }).wheel ({ 130, 130 }, 0.5f);
    test::pumpPending();
    EXPECT_EQ (getPlaced().getPosition(), juce::Point (100, 113));

    // Enough steps to run into the maximum of 3; those past it must neither raise the zoom nor
    // shift the content.
    for (int i = 0; i < 20; ++i)
        test::Mouse (viewport, juce::ModifierKeys::ctrlModifier).wheel ({ 130, 130 }, 1.0f);

    EXPECT_EQ (viewport.getZoom(), 3.0f);
    EXPECT_FALSE (viewport.stepZoom (true));
    // One unit of the content, 3 pixels at this zoom, is left for rounding on the way.
    EXPECT_LT (viewport.getContent()->getLocalPoint (&viewport, juce::Point (130.0f, 130.0f)).getDistanceFrom ({ 30.0f, 17.0f }), 1.0f);
    // (30, 17) is in the second column and first row of squares, which is white; three units
    // further down it would be red.
    EXPECT_EQ (test::takePicture (viewport, "viewport").getPixelAt (130, 130), juce::Colours::white);

    // The area is in the board's coordinates and may reach past its right edge. The zoom is the
    // smaller of 400 / 200 and 300 / 100, so 2; the left edge of the area lands at -200 + 100 * 2
    // = 0, and its height of 200 leaves 50 above and below.
    viewport.zoomToArea ({ 100, 0, 200, 100 });
    EXPECT_EQ (getPlaced(), juce::Rectangle (-200, 50, 400, 200));
}

TEST_F (Zooming, TheMiddleButtonAlwaysDrags)
{
    viewport.enableDragScrolling (false);

    // The left button comes first because it must leave the board at 100, from where the middle
    // button drags it 40 further. The first entry spells out std::pair to give the list its
    // element type, which a braced entry alone cannot.
    for (const auto& [button, x] :
         { std::pair (juce::ModifierKeys::leftButtonModifier, 100), { juce::ModifierKeys::middleButtonModifier, 140 } })
    {
        test::Mouse (viewport, button).down ({ 20, 20 }).drag ({ 60, 20 });
        test::pumpPending();
        EXPECT_EQ (getPlaced().getPosition(), juce::Point (x, 100));
    }
}

TEST_F (Zooming, APopupFollowsItsContentAndClosesAtAClickBesideIt)
{
    auto owned = std::make_unique<Board> ("Settings", 100, 60);
    // The viewport takes over the body, so only a SafePointer can tell later whether it still
    // exists: it turns null when the component is deleted.
    juce::Component::SafePointer body (owned.get());
    viewport.showPopup (std::move (owned), { 10, 10, 50, 20 });

    // Resizing the body resizes the frame around it, here 20 wider and 52 higher. The 160 by 100
    // that result are centred in the view: (400 - 160) / 2 = 120 and (300 - 100) / 2 = 100.
    body->setSize (140, 48);
    EXPECT_EQ (body->getParentComponent()->getBoundsInParent(), juce::Rectangle (120, 100, 160, 100));
    test::takePicture (viewport, "viewport-popup");

    test::showInWindow (viewport);
    // This point is inside the frame, which spans 120 to 280 across and 100 to 200 down, so the
    // popup stays open.
    test::WindowMouse (viewport).click ({ 200, 110 });
    EXPECT_NE (body, nullptr);
    // This one is beside both the frame and the board; the click closes the popup and deletes its
    // body.
    test::WindowMouse (viewport).click ({ 20, 250 });
    EXPECT_EQ (body, nullptr);
}

// Writes each call as a name and the zoom with two decimals into a list shared by several
// listeners, so one string shows who was told, in which order and how often. The list is held by
// reference and has to outlive the listener.
struct ZoomLog final : ZoomableViewport::ZoomListener
{
    ZoomLog (juce::StringArray& l, const juce::String& n) : log (l), name (n) {}
    void zoomChanged (float newZoom) override { log.add (name + " " + juce::String (newZoom, 2)); }

    juce::StringArray& log;
    const juce::String name;
};

TEST_F (Zooming, TellsItsListenersAndKeepsToItsLimits)
{
    juce::StringArray log;
    ZoomLog first (log, "first"), second (log, "second");
    auto gone = std::make_unique<ZoomLog> (log, "gone");

    viewport.addZoomListener (&first);
    viewport.addZoomListener (gone.get());
    viewport.addZoomListener (&second);
    // Adding a listener twice must not get it told twice, and the one deleted on the next line
    // without being removed must be passed over.
    viewport.addZoomListener (&first);
    gone.reset();

    viewport.applyZoom (2.0f);
    EXPECT_EQ (log.joinIntoString (","), "first 2.00,second 2.00");

    // A new maximum waits for the next zoom; pinching may go below the least zoom of the wheel.
    viewport.applyZoom (3.0f);
    viewport.setMaximumZoom (2.5f);
    EXPECT_EQ (viewport.getZoom(), 3.0f);
    // Stepping up counts as a change although the zoom falls from 3 to the new maximum of 2.5.
    EXPECT_TRUE (viewport.stepZoom (true));
    EXPECT_EQ (viewport.getZoom(), 2.5f);

    // Calls mouseMagnify() directly with an event at the middle of the view, as a pinch gesture
    // would; the scale multiplies the current zoom.
    const auto pinch = [this] (float scale)
    {
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 200.0f, 150.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &viewport, &viewport, juce::Time(), { 200.0f, 150.0f }, juce::Time(), 1, false);
        viewport.mouseMagnify (e, scale);
    };

    // 2.5 * 4 = 10 is held at the maximum of 2.5, and from there 2.5 * 0.04 = 0.1 is accepted as
    // it is.
    pinch (4.0f);
    EXPECT_EQ (viewport.getZoom(), 2.5f);
    pinch (0.04f);
    EXPECT_FLOAT_EQ (viewport.getZoom(), 0.1f);

    // One removal is enough for the listener that was added twice.
    viewport.removeZoomListener (&first);
    log.clear();
    viewport.applyZoom (1.0f);
    EXPECT_EQ (log.joinIntoString (","), "second 1.00");

    // Without wheel scrolling the wheel only zooms.
    viewport.enableWheelScrolling (false);
    const auto placed = getPlaced();
    test::Mouse (viewport).move ({ 130, 130 }).wheel ({ 130, 130 }, 0.5f, 0.5f);
    test::pumpPending();
    EXPECT_EQ (getPlaced(), placed);
    test::Mouse (viewport, juce::ModifierKeys::ctrlModifier).wheel ({ 130, 130 }, 1.0f);
    EXPECT_GT (viewport.getZoom(), 1.0f);
}

TEST_F (Zooming, APopupGrowsWithTheZoomButNeverShrinks)
{
    // Shows a new popup in place of the last one and reads the horizontal scale from the transform
    // of the frame around its body.
    const auto scaleOf = [this] (int width, int height)
    {
        viewport.showPopup (std::make_unique<Board> ("Popup", width, height));
        return viewport.getPopupContent()->getParentComponent()->getTransform().mat00;
    };

    EXPECT_FLOAT_EQ (scaleOf (100, 60), 1.0f);
    // Larger than the whole view, and still not scaled down.
    EXPECT_FLOAT_EQ (scaleOf (600, 500), 1.0f);

    viewport.applyZoom (3.0f);
    // The scale grows more slowly than the zoom: 3 to the power of 0.7 is about 2.16, at which the
    // small popup still fits the view.
    EXPECT_NEAR (scaleOf (100, 60), std::pow (3.0f, 0.7f), 1.0e-4f);
    // At 2.16 this body alone would be about 432 high, more than the 300 of the view, so the popup
    // stays at its own size.
    EXPECT_FLOAT_EQ (scaleOf (100, 200), 1.0f);
    EXPECT_FLOAT_EQ (scaleOf (600, 500), 1.0f);
}

TEST_F (Zooming, NewContentIsApproachedThroughTheTargetItReplaces)
{
    // The test owns the target. Deleting the old content only detaches its children, so the
    // pointer stays valid through the transition.
    const auto target = std::make_unique<juce::Component>();
    viewport.getContent()->addAndMakeVisible (*target);
    target->setBounds (150, 50, 40, 20);

    // On the way, the target fills the view around its middle, to a pixel; then the new content fits it.
    struct Watch final : ZoomableViewport::ZoomListener
    {
        // Records only while the old content is still there. (170, 60) is the middle of the
        // target: 150 + 40 / 2 and 50 + 20 / 2.
        void zoomChanged (float newZoom) override
        {
            if (auto* content = viewport->getContent(); content->getName() == "First")
                seen.push_back ({ newZoom, viewport->getLocalPoint (content, juce::Point (170.0f, 60.0f)) });
        }

        ZoomableViewport* viewport = nullptr;
        std::vector<std::pair<float, juce::Point<float>>> seen;
    } watch;

    watch.viewport = &viewport;
    viewport.addZoomListener (&watch);
    viewport.setNewContent (std::make_unique<Board> ("Second", 400, 100), target.get());
    ASSERT_TRUE (test::pumpUntil ([&] { return viewport.getContent()->getName() == "Second"; }));

    ASSERT_EQ (watch.seen.size(), 1u);
    // Filling the view with 40 by 20 would take min(400 / 40, 300 / 20) = 10, which the maximum
    // cuts to 3. The new board is as wide as the view and so ends at zoom 1.
    EXPECT_EQ (watch.seen[0].first, 3.0f);
    EXPECT_LE (watch.seen[0].second.getDistanceFrom (viewport.getLocalBounds().getCentre().toFloat()), 1.5f);
    EXPECT_EQ (viewport.getZoom(), 1.0f);

    // A viewport that goes before its transition ends leaves its later steps nothing to do.
    {
        auto doomed = std::make_unique<ZoomableViewport> (std::make_unique<Board> ("First", 200, 100));
        doomed->setSize (400, 300);
        doomed->setNewContent (std::make_unique<Board> ("Third", 100, 100));
    }

    // Pumping for this transition also runs whatever the deleted viewport had posted, so a step
    // that still touched it would show up here.
    viewport.setNewContent (std::make_unique<Board> ("Fourth", 100, 100));
    EXPECT_TRUE (test::pumpUntil ([&] { return viewport.getContent()->getName() == "Fourth"; }));
}

TEST (WrapperWithMenuBar, KeepsBookmarksAndRebuildsItsBarForNewContent)
{
    struct Wrapper final : WrapperWithMenuBarBase
    {
        // A base constructor cannot reach an override, so the first bar is built from here. The
        // members are already initialised by then, which matters because the bookmarks may be
        // asked for during the call.
        Wrapper() : WrapperWithMenuBarBase (std::make_unique<Board> ("First", 100, 100)) { rebuildAfterContentChange(); }

        void rebuildAfterContentChange() override
        {
            addSpacer();
            addBookmarkComboBox();
        }

        // The tree is empty before the call, so the new entry lands at index 0, which is what is
        // returned.
        int createNewBookmark() override
        {
            bookmarks.appendChild ({ "Bookmark", { { "ID", "Filters" }, { "Value", "low;high" } } }, nullptr);
            return 0;
        }

        juce::ValueTree getBookmarkValueTree() override { return bookmarks; }
        void bookmarkUpdated (const juce::StringArray& entries) override { chosen = entries; }
        // Looks the box up on every call, since a rebuild replaces it and a kept reference would
        // dangle. The cast throws if the last child is not a combo box.
        juce::ComboBox& getBox() { return dynamic_cast<juce::ComboBox&> (*getChildren().getLast()); }

        juce::ValueTree bookmarks { "Bookmarks" };
        juce::StringArray chosen;
    } wrapper;

    wrapper.setSize (400, 324);
    // Without any bookmarks, id 1 is the entry that creates one; afterwards the box shows the ID
    // of the new bookmark.
    wrapper.getBox().setSelectedId (1, juce::sendNotificationSync);
    test::pumpPending();
    EXPECT_EQ (wrapper.getBox().getText(), "Filters");

    wrapper.getCanvas().setNewContent (std::make_unique<Board> ("Skipped", 10, 10));
    // Set before the first change has run, so the later content wins and the earlier one is never
    // waited for.
    wrapper.getCanvas().setNewContent (std::make_unique<Board> ("Second", 800, 200));
    ASSERT_TRUE (test::pumpUntil ([&] { return wrapper.getCanvas().getContent()->getName() == "Second"; }));
    // The new content is in place before it has faded in; the second wait lets that finish.
    ASSERT_TRUE (test::pumpUntil ([&] { return wrapper.getCanvas().getContent()->getAlpha() == 1.0f; }));
    // The bar takes 24 of the 324 pixels. 800 by 200 fits the remaining 400 by 300 at zoom 0.5,
    // giving 400 by 100 with 100 free above and below.
    EXPECT_EQ (wrapper.getCanvas().getContent()->getBoundsInParent(), juce::Rectangle (0, 100, 400, 100));
    // A bar added to the old one, not in place of it, would raise this count.
    EXPECT_EQ (wrapper.getNumChildComponents(), 3);
    EXPECT_EQ (wrapper.getBox().getX(), 13);

    // In the rebuilt bar id 1 is the stored bookmark, and its value is split at the semicolon.
    wrapper.getBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (wrapper.chosen, juce::StringArray ("low", "high"));
}

TEST (WrapperWithMenuBar, RepaintsTheButtonsWhoseStateChangedWhileTheContentIsValid)
{
    // A button that counts how often it is asked and painted. Being asked hands over the change
    // and clears it, so one change is reported once.
    struct StateButton final : juce::Component, WrapperWithMenuBarBase::ButtonWithStateFunction
    {
        StateButton() { setSize (24, 24); }
        bool hasChanged() override
        {
            ++asked;

            // Remembers the paint count at the moment of the report, so that a later paint can be
            // told from earlier ones.
            if (changed)
                paintsWhenChanged = paints;

            return std::exchange (changed, false);
        }

        void paint (juce::Graphics&) override { ++paints; }

        bool changed = false;
        int asked = 0, paints = 0, paintsWhenChanged = -1;
    };

    struct Wrapper final : WrapperWithMenuBarBase
    {
        Wrapper() : WrapperWithMenuBarBase (std::make_unique<Board> ("First", 100, 100)) { rebuildAfterContentChange(); }

        void rebuildAfterContentChange() override
        {
            // The bar owns the buttons; the raw pointers only let the test reach them and are
            // renewed with each rebuild.
            for (auto* button : { &first, &second })
                addActionButton (std::unique_ptr<StateButton> (*button = new StateButton()));
        }

        bool isContentValid() const override { return valid; }
        juce::ValueTree getBookmarkValueTree() override { return {}; }
        void bookmarkUpdated (const juce::StringArray&) override {}

        StateButton *first = nullptr, *second = nullptr;
        bool valid = true;
    } wrapper;

    wrapper.setSize (200, 100);
    test::showInWindow (wrapper);
    // The first paints have to be over, or they could pass for the repaint expected below.
    ASSERT_TRUE (test::pumpUntil ([&] { return wrapper.first->paints > 0 && wrapper.second->paints > 0; }));

    wrapper.second->changed = true;
    EXPECT_TRUE (test::pumpUntil ([&] { return ! wrapper.second->changed && wrapper.second->paints > wrapper.second->paintsWhenChanged; }));

    wrapper.valid = false;
    wrapper.second->changed = true;
    // No messages run between this line and the direct call, so the wrapper's own timer cannot
    // alter the count.
    const auto askedBefore = wrapper.first->asked + wrapper.second->asked;
    wrapper.timerCallback();
    EXPECT_EQ (wrapper.first->asked + wrapper.second->asked, askedBefore);
    // The change is kept, not lost, while the content is invalid.
    EXPECT_TRUE (wrapper.second->changed);
}

TEST (PreferredSize, AChangeDeepInsideResizesTheRoot)
{
    // Stacks its children in rows and asks for its own height plus theirs, so a change at any
    // depth alters what the root asks for.
    struct Body final : juce::Component, ComponentWithPreferredSize
    {
        explicit Body (int ownHeight) : height (ownHeight) { childLayout = Layout::Rows; }

        int getPreferredWidth() const override { return std::max (50, getWidestChildWidth()); }
        int getPreferredHeight() const override { return height + getStackedChildHeight(); }
        void resized() override { layoutChildren(); }

        int height;
    } root (0);

    root.childGap = 5;
    root.marginTop = root.marginLeft = 10;

    for (const auto height : { 20, 0, 30 })
        root.addChildWithPreferredSize (std::make_unique<Body> (height));

    root.children[0]->addChildWithPreferredSize (std::make_unique<Body> (7));
    // Called on the innermost body, it has to find its way up to the root and resize that.
    root.children[0]->children[0]->resetRootSize();
    // The first child asks for 20 + 7 = 27, and the empty one adds neither height nor gap: 10 + 27
    // + 5 + 30 = 72. The width is the margin of 10 plus 50.
    EXPECT_EQ (root.getBounds(), juce::Rectangle (60, 72));
    EXPECT_EQ (root.getChildComponent (2)->getBounds(), juce::Rectangle (10, 42, 50, 30));

    // The last row starts at 42, so a height of 50 leaves it 8 of its 30.
    root.setSize (60, 50);
    EXPECT_EQ (root.getChildComponent (2)->getHeight(), 8);
}

TEST (PreferredSize, ColumnsAndRowsStretchAcrossOnlyWhenAskedAndPassOverHiddenChildren)
{
    struct Box final : juce::Component, ComponentWithPreferredSize
    {
        Box (int w, int h) : width (w), height (h) {}
        int getPreferredWidth() const override { return width; }
        int getPreferredHeight() const override { return height; }
        void resized() override { layoutChildren(); }
        int width, height;
    };

    using R = juce::Rectangle<int>;
    const std::tuple<ComponentWithPreferredSize::Layout, bool, R, R, R> cases[] = {
        // Columns: each as wide as it asks, the gap after a non-zero width; across, the full height or its own.
        { ComponentWithPreferredSize::Layout::Columns, true, { 4, 2, 20, 40 }, { 29, 2, 0, 40 }, { 29, 2, 71, 40 } },
        { ComponentWithPreferredSize::Layout::Columns, false, { 4, 2, 20, 10 }, { 29, 2, 0, 40 }, { 29, 2, 71, 30 } },
        // Rows without stretching keep their own widths; the row that still fits partly is cut, and the one after it gets none.
        { ComponentWithPreferredSize::Layout::Rows, false, { 4, 2, 20, 10 }, { 4, 17, 0, 25 }, { 4, 42, 96, 0 } },
    };

    for (const auto& [layout, stretch, first, empty, last] : cases)
    {
        Box root (100, 50);
        root.childLayout = layout;
        root.stretchChildren = stretch;
        // The margins leave 40 of the height, from 2 to 42, and the width from 4 to 100. The
        // second column starts at 4 + 20 + 5 = 29; being empty it adds no gap, so the last starts
        // at 29 too and gets 71 of its 300.
        root.childGap = 5;
        root.marginLeft = 4;
        root.marginTop = 2;
        root.marginBottom = 8;

        root.addChildWithPreferredSize (std::make_unique<Box> (20, 10));
        root.addChildWithPreferredSize (std::make_unique<Box> (0, 50));
        root.addChildWithPreferredSize (std::make_unique<Box> (7, 7));
        root.addChildWithPreferredSize (std::make_unique<Box> (300, 30));
        // Were it counted, its 7 and a gap would move the last column from 29 to 41. Its bounds
        // must also stay as they were.
        root.getChildComponent (2)->setVisible (false);

        const auto hiddenBefore = root.getChildComponent (2)->getBounds();
        root.setSize (100, 50);
        // setSize() does not call resized() when the size stays the same, so the layout is also
        // run directly; a second run has to give the same result.
        root.layoutChildren();

        EXPECT_EQ (root.getChildComponent (0)->getBounds(), first) << (int) layout << stretch;
        EXPECT_EQ (root.getChildComponent (1)->getBounds(), empty) << (int) layout << stretch;
        EXPECT_EQ (root.getChildComponent (2)->getBounds(), hiddenBefore) << (int) layout << stretch;
        EXPECT_EQ (root.getChildComponent (3)->getBounds(), last) << (int) layout << stretch;
    }
}

TEST (ComponentTree, ShowingComponentsComeParentFirstAndNoneFromInsideAHiddenOne)
{
    // A type of its own, so that the search has to pass over the plain components.
    struct Marked final : juce::Component
    {
        using Component::Component;
    };

    // Neither is made visible. The top is never on the desktop, so isShowing() would be false
    // throughout; what counts is visibility below the top.
    juce::Component top, plain;
    Marked a ("a"), inA ("inA"), hidden ("hidden"), inHidden ("inHidden"), inPlain ("inPlain");
    top.addAndMakeVisible (a);
    a.addAndMakeVisible (inA);
    top.addChildComponent (hidden);
    hidden.addAndMakeVisible (inHidden);
    top.addChildComponent (plain);
    plain.addAndMakeVisible (inPlain);

    juce::Array<Marked*> showing;
    collectShowingComponents (showing, top);
    juce::StringArray names;

    for (auto* c : showing)
        names.add (c->getName());

    EXPECT_EQ (names.joinIntoString (" "), "a inA");

    juce::StringArray visited;
    // The callback accepts a component by returning true, which ends the search; the result says
    // whether any was accepted.
    EXPECT_TRUE (searchComponentTree<Marked> (top, [&] (Marked& m) { visited.add (m.getName()); return m.getName() == "inA"; }));
    EXPECT_EQ (visited.joinIntoString (" "), "a inA") << "parents first, and no further than the first accepted";
    EXPECT_FALSE (searchComponentTree<Marked> (top, [] (Marked&) { return false; }));
}

TEST (KeyMappings, AreFoundFromInsideTheWindow)
{
    struct Window final : juce::Component, TopLevelWindowWithKeyMappings
    {
    } window;

    juce::Component inside, outside;
    // A written-out key needs no window, so a component without a parent will do.
    const auto key = Window::getKeyPressFromString (&outside, "ctrl + S");
    window.addChildComponent (inside);
    window.addShortcut ("save", key);

    EXPECT_TRUE (key.isValid() && Window::matchesKeyPress (&inside, key, "save"));
    // The $ form names a shortcut, which is looked up in the window that contains the component.
    // Outside of one the result is an invalid key.
    EXPECT_EQ (Window::getKeyPressFromString (&inside, "$save"), key);
    EXPECT_FALSE (Window::getKeyPressFromString (&outside, "$save").isValid());
}

TEST (GlContextHolder, RunsAClientWhileItAndItsParentsAreVisible)
{
    // Counts its starts and stops. The fields are atomic because the context calls a renderer on
    // its own thread while the test reads them.
    struct Client final : juce::Component, juce::OpenGLRenderer
    {
        void newOpenGLContextCreated() override { ++numStarts; }
        void openGLContextClosing() override { ++numStops; }

        void renderOpenGL() override
        {
            std::array<int, 4> area {};
            juce::gl::glGetIntegerv (juce::gl::GL_VIEWPORT, area.data());
            // OpenGL counts from the bottom, so the top of 20 becomes 300 - 20 - 50 = 230.
            hasItsViewport = area == std::array { 10, 230, 100, 50 };
        }

        std::atomic<int> numStarts { 0 }, numStops { 0 };
        std::atomic<bool> hasItsViewport { false };
    } client, second;

    juce::Component window, parent;
    window.setSize (400, 300);
    window.addAndMakeVisible (parent);
    parent.setBounds (window.getLocalBounds());
    parent.addChildComponent (client);
    parent.addAndMakeVisible (second);
    client.setBounds (10, 20, 100, 50);
    test::showInWindow (window);

    GlContextHolder holder (window);
    holder.registerOpenGlRenderer (client);
    holder.registerOpenGlRenderer (second);
    // Registered while hidden, the client starts only now. Each later change is waited for before
    // the next, so that a hide and a show cannot cancel out unnoticed.
    client.setVisible (true);
    ASSERT_TRUE (test::pumpUntil ([&] { return client.hasItsViewport.load(); }));

    client.setVisible (false);
    ASSERT_TRUE (test::pumpUntil ([&] { return client.numStops == 1; }));
    client.setVisible (true);
    ASSERT_TRUE (test::pumpUntil ([&] { return client.numStarts == 2; }));

    // Hiding the parent leaves both clients' own visibility alone and still has to stop both.
    parent.setVisible (false);
    ASSERT_TRUE (test::pumpUntil ([&] { return client.numStops == 2 && second.numStops == 1; }));
    parent.setVisible (true);
    ASSERT_TRUE (test::pumpUntil ([&] { return client.numStarts == 3 && second.numStarts == 2; }));

    // A started client that leaves is closed before it goes.
    holder.unregisterOpenGlRenderer (second);
    EXPECT_EQ (second.numStops, 2);

    // Closes the client that is still registered and must not close the other a second time.
    holder.detach();
    EXPECT_EQ (client.numStops, 3);
    EXPECT_EQ (second.numStops, 2);
}

TEST (GlContextHolder, AClientKeepsWhatTheOnesBeforeItDrewInTheFrame)
{
    using namespace juce::gl;

    // The first paints its area red; the second, drawn after it in the same frame, reads that area back.
    struct Client final : juce::Component, juce::OpenGLRenderer
    {
        void newOpenGLContextCreated() override {}
        void openGLContextClosing() override {}

        void renderOpenGL() override
        {
            std::array<GLint, 4> area {};
            glGetIntegerv (GL_VIEWPORT, area.data());

            if (readsBack)
            {
                std::array<juce::uint8, 4> pixel {};
                // The middle of the red area: 10 + 100 / 2 = 60 and 300 - 20 - 50 / 2 = 255. It
                // lies outside the reader's own area.
                glReadPixels (60, 255, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
                seen = juce::PixelARGB (pixel[3], pixel[0], pixel[1], pixel[2]).getNativeARGB();
                return;
            }

            // glClear() ignores the viewport and would paint the whole window; only the scissor
            // keeps it to this area. It is switched off again so that it does not cut what
            // follows.
            glEnable (GL_SCISSOR_TEST);
            glScissor (area[0], area[1], area[2], area[3]);
            glClearColor (1.0f, 0.0f, 0.0f, 1.0f);
            glClear (GL_COLOR_BUFFER_BIT);
            glDisable (GL_SCISSOR_TEST);
        }

        bool readsBack = false;
        std::atomic<juce::uint32> seen { 0 };
    } painter, reader;

    juce::Component window;
    window.setSize (400, 300);
    window.addAndMakeVisible (painter);
    window.addAndMakeVisible (reader);
    painter.setBounds (10, 20, 100, 50);
    reader.setBounds (200, 20, 100, 50);
    // A plain bool that the render thread reads, so it is set before the client is registered.
    reader.readsBack = true;
    test::showInWindow (window);

    GlContextHolder holder (window);
    holder.registerOpenGlRenderer (painter);
    holder.registerOpenGlRenderer (reader);
    EXPECT_TRUE (test::pumpUntil ([&] { return reader.seen == 0xffff0000; })) << juce::String::toHexString ((int) reader.seen.load());

    // Ends the rendering while both clients still exist.
    holder.detach();
}
} // namespace
} // namespace vexa
