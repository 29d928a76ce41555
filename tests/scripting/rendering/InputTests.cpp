/*
 * Drives a scripted interface in a window with a simulated mouse and keys, then checks what the
 * script hears and what the controls show. A mouse test opens a script, attaches script functions
 * to components, has the window built again so that the new controls take the listeners, and then
 * clicks or drags. The functions push texts onto the script's `heard` array, which the test
 * compares with the expected list. Reports and property changes arrive later, through messages, so
 * the tests wait for an expected state. To show that nothing happens, they first let pending
 * messages run or wait for a later sign.
 */
#include "core/controller/LockFreeDispatcher.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "scripting/content/components/ComplexDataScriptComponent.h"
#include "scripting/content/components/ScriptWebView.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "scripting/rendering/ComponentWithAdditionalMouseProperties.h"
#include "scripting/rendering/InterfaceFixture.h"
#include "support/TemporaryFolder.h"
#include "ui/widgets/audio/MultiChannelAudioBufferDisplay.h"
#include "ui/widgets/layout/ZoomableViewport.h"
#include "ui/widgets/web/WebViewWrapper.h"

namespace vexa::test
{
namespace
{
/** Names what an event object reports, as "click 10,5". */
constexpr auto describeEvents = R"(
    function describe (e)
    {
        var kind = e.clicked ? "click" : e.mouseUp ? "up" : e.drag ? "drag" : e.doubleClick ? "double" : e.hover ? "enter" : "move";
        return kind + " " + e.x + "," + e.y;
    }

    function clicks (c, e) { heard.push (c.getId() + " " + describe (e)); }
    function drags (c, e) { heard.push (c.getId() + " dragging " + describe (e)); })";

// attach() registers a listener with the component, and the controls learn of it when
// rebuildWindow() has them built again, so a test calls the two in that order before it uses the
// mouse.
class InterfaceInput : public Interface
{
protected:
    /** Has the script function of that name hear the mouse over the component, from the next build of the window on. */
    void attach (const char* name, const char* function, int level, int delay = 0)
    {
        // The name is evaluated as a script expression, so open() must have run and defined the
        // function. A failure of the assertion below leaves attach() but not the test that called
        // it.
        auto* callable = objectAs<WeakCallbackHolder::CallableObject> (script->getScriptEngine()->evaluate (function));
        ASSERT_NE (callable, nullptr);
        component (name)->addMouseListener ({ .callable = callable, .callbackLevel = level, .delay = delay });
    }

    void rebuildWindow() { controller.getLockFreeDispatcher().sendPresetLoadMessage (false); }

    // The whole array is compared in order, so a surplus report counts as a mismatch just as a
    // missing one does.
    testing::AssertionResult hears (const juce::String& expected) { return becomes ("heard", expected); }
};

TEST_F (InterfaceInput, AnImageReportsTheMouseAtEachListenersLevel)
{
    const TemporaryFolder folder;
    juce::Image picture (juce::Image::RGB, 100, 50, false);
    picture.clear (picture.getBounds(), juce::Colour (0xff00c000));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the script below loads it.
    juce::PNGImageFormat().writeImageToStream (picture, *(folder / "green.png").createOutputStream());

    open (juce::String (describeEvents) + R"(
        Content.addImage ("i", 100, 100).set ("fileName", ")"
          + (folder / "green.png").getFullPathName() + "\");");

    // Two levels on one image show what the higher one adds: "clicks" at level 2 hears the press
    // and the release, "drags" at level 4 also hears the mouse enter and drag.
    attach ("i", "clicks", 2);
    attach ("i", "drags", 4);
    rebuildWindow();
    // The picture has to be loaded and painted before the mouse comes. (120, 120) lies within it,
    // as it covers 100 by 50 pixels from (100, 100).
    EXPECT_TRUE (pumpUntil ([&] { return colourAt (120, 120) == juce::Colour (0xff00c000); }, 10000));

    WindowMouse mouse (view());
    // Events count from the component's corner, so (110, 105) in the window is reported as 10,5.
    mouse.move ({ 110, 105 }).down ({ 110, 105 }).drag ({ 113, 105 });
    EXPECT_TRUE (hears ("[i dragging enter 10,5, i click 10,5, i dragging click 10,5]")) << "a drag of 3 pixels reports nothing";

    // The distance is measured from the press at x = 110: 113 was 3 pixels away and stayed silent,
    // 115 is 5 away and is reported as 15,5.
    mouse.drag ({ 115, 105 }).up();
    EXPECT_TRUE (
        hears ("[i dragging enter 10,5, i click 10,5, i dragging click 10,5, i dragging drag 15,5, i up 15,5, i dragging up 15,5]"));

    component ("i")->set ("alpha", 0.5);
    // At half alpha the picture adds about 96 of its green of 192, which stays below 128 (0x80)
    // over a dark background.
    EXPECT_TRUE (pumpUntil ([&] { return colourAt (120, 120).getGreen() < 0x80; }, 10000));
    savePicture (paintToImage (view()), "image-half");
}

TEST_F (InterfaceInput, AListenerHasTheComponentAsItsFirstArgumentAndNotAsThis)
{
    open (R"(Content.addImage ("i", 0, 0);
             function who (c, e) { heard.push (this == c ? "this" : c.getId()); })");
    attach ("i", "who", 2);
    rebuildWindow();

    // The list is read while the button is still down, because level 2 hears the release too and
    // that would add a second entry.
    WindowMouse (view()).down ({ 10, 10 });
    EXPECT_TRUE (hears ("[i]"));
    WindowMouse (view()).up();
}

TEST_F (InterfaceInput, TheNearestComponentThatHasMoreToSayAddsItToTheEvent)
{
    // Stands for a control that adds a property of its own to the event. Its name ends up in
    // `e.tag`, so the script can tell which component was asked.
    struct Tagged final : juce::Component, ComponentWithAdditionalMouseProperties
    {
        explicit Tagged (const char* name) : tag (name) {}
        void attachMouseProperties (const juce::MouseEvent&, juce::DynamicObject& event) override { event.setProperty ("tag", tag); }
        const juce::String tag;
    };

    open (R"(Content.addImage ("i", 0, 0).setPosition (0, 0, 100, 100);
             function tags (c, e) { if (e.clicked) heard.push (typeof e.tag == "string" ? e.tag : "none"); })");
    attach ("i", "tags", 2);
    rebuildWindow();
    ASSERT_TRUE (pumpUntil ([&] { return view().findControlFor (component ("i").get()) != nullptr; }, 10000));

    // Locals are destroyed in reverse order, so the two children leave `outer` before it goes, and
    // `outer` leaves the image's control while the fixture still has it.
    Tagged outer ("outer"), inner ("inner");
    juce::Component plain;
    control ("i").addAndMakeVisible (outer);
    outer.setBounds (0, 0, 60, 60);
    outer.addAndMakeVisible (inner);
    inner.setBounds (0, 0, 20, 20);
    outer.addAndMakeVisible (plain);
    plain.setBounds (30, 30, 20, 20);

    // (10, 10) hits `inner`, whose tag wins over that of `outer` around it. (40, 40) hits `plain`,
    // which has nothing to say, so the search goes up to `outer`. (80, 80) is outside the 60
    // pixels of `outer` and finds no tag on the image.
    for (const auto point : { juce::Point (10.0f, 10.0f), juce::Point (40.0f, 40.0f), juce::Point (80.0f, 80.0f) })
        WindowMouse (view()).click (point);

    EXPECT_TRUE (hears ("[inner, outer, none]"));
}

TEST_F (InterfaceInput, OnlyAListenerOfEveryCallbackHearsMovesAndNoneHearsOnceItsFunctionIsGone)
{
    // The two functions are `var` because the test overwrites them later. The arrays are separate
    // from them and can still be read once the functions are gone.
    open (R"(Content.addImage ("i", 0, 0).setPosition (0, 0, 100, 100);
             const var four = [];
             const var five = [];
             var dragging = function (c, e) { four.push ((e.doubleClick ? "double " : e.clicked ? "click " : e.mouseUp ? "up " : "move ") + e.x); };
             var everything = function (c, e) { five.push ((e.doubleClick ? "double " : e.clicked ? "click " : e.mouseUp ? "up " : "move ") + e.x); };)");
    attach ("i", "dragging", 4);
    attach ("i", "everything", 5);
    rebuildWindow();
    ASSERT_TRUE (pumpUntil ([&] { return view().findControlFor (component ("i").get()) != nullptr; }, 10000));

    // The first move enters the image and the second moves within it. An enter has none of the
    // flags that the functions ask for, so it is written as "move 10".
    WindowMouse (view()).move ({ 10, 10 }).move ({ 20, 10 });
    // Waiting for the last move at level 5 first means that level 4 has had its chance to hear it
    // before its list is read.
    EXPECT_TRUE (becomes ("five.indexOf ('move 20') >= 0", "true"));
    EXPECT_EQ (evaluate ("four"), "[move 10]") << "an enter only";

    // Two clicks close in time at one place, as the window would have them.
    auto& peer = *view().getPeer();
    // The peer expects positions relative to its own component, so the point goes from the view to
    // the screen and from there back to the window.
    const auto where = view().localPointToGlobal (juce::Point (30.0f, 10.0f)) - peer.getComponent().getScreenPosition().toFloat();
    const auto time = juce::Time::currentTimeMillis();

    // Offsets 0 and 20 press the button, 10 and 30 release it: two clicks within 30 ms by their
    // time stamps, however long the loop itself takes.
    for (const auto offset : { 0, 10, 20, 30 })
    {
        const auto buttons = offset % 20 == 0 ? juce::ModifierKeys::leftButtonModifier : 0;
        // Calling the peer directly skips the native event that would update these shared
        // modifiers, so they are set by hand. The last pass leaves them without a button.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (buttons);
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, juce::ModifierKeys (buttons),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + offset);
    }

    EXPECT_TRUE (becomes ("four.indexOf ('double 30') >= 0 && five.indexOf ('double 30') >= 0", "true"));

    // The variable held the function, and the listener has just a weak hold on it. With another
    // value in the variable the function goes, while the listener stays registered with the
    // component.
    evaluate ("everything = 0;");
    evaluate ("dragging = 0;");
    const auto heardBefore = evaluate ("[four.length, five.length]");
    WindowMouse (view()).click ({ 40, 10 });
    pumpPending();
    EXPECT_EQ (evaluate ("[four.length, five.length]"), heardBefore);
}

TEST_F (InterfaceInput, ADelayedReportOutlivesNoListener)
{
    open (juce::String (describeEvents) + R"(Content.addImage ("i", 0, 0);)");
    attach ("i", "clicks", 2, 50);
    rebuildWindow();

    WindowMouse (view()).click ({ 10, 10 });
    // No messages have run since the click, so the 50 ms delay can't have ended and the list must
    // still be empty.
    EXPECT_EQ (evaluate ("heard.length"), "0");
    EXPECT_TRUE (hears ("[i click 10,10, i up 10,10]"));

    // The listener goes with the window before its time comes.
    WindowMouse (view()).click ({ 20, 20 });
    rebuildWindow();
    auto hasWaited = false;
    // 200 ms is four times the delay of the listener, so a report that had survived the rebuild
    // would be in the list by then.
    juce::Timer::callAfterDelay (200, [&] { hasWaited = true; });
    ASSERT_TRUE (pumpUntil ([&] { return hasWaited; }));
    EXPECT_EQ (evaluate ("heard.length"), "2");
}

TEST_F (InterfaceInput, AListenerMissesTheMouseWhileAnotherThreadHasTheScriptsToItself)
{
    open (juce::String (describeEvents) + R"(Content.addImage ("i", 0, 0);)");
    attach ("i", "clicks", 2);
    rebuildWindow();
    WindowMouse mouse (view());
    mouse.click ({ 10, 10 });
    ASSERT_TRUE (hears ("[i click 10,10, i up 10,10]"));

    // As a compilation holds it.
    auto& lookup = controller.getService<JavascriptThreadPool>().getLookupLock();
    // `isHeld` tells the test that the lock is taken, `mayLetGo` tells the thread to release it.
    // They are atomic because both threads use them without another lock.
    std::atomic<bool> isHeld { false }, mayLetGo { false };
    std::thread compiler ([&]
                          {
                              const SpinReadWriteLock::ScopedWriteLock writing (lookup);
                              isHeld = true;

                              while (! mayLetGo)
                                  std::this_thread::yield();
                          });

    // Without this wait the click could come before the thread has the lock, and would be heard.
    while (! isHeld)
        std::this_thread::yield();

    // The click has to return without waiting for the lock: this same thread allows its release in
    // the next statement, so a click that waited would hang the test.
    mouse.click ({ 20, 20 });
    mayLetGo = true;
    compiler.join();
    // Pumping after the release shows that the click was dropped and not put off: the count stays
    // at the two entries of the first click.
    pumpPending();
    EXPECT_EQ (evaluate ("heard.length"), "2");

    mouse.click ({ 30, 30 });
    EXPECT_TRUE (hears ("[i click 10,10, i up 10,10, i click 30,30, i up 30,30]"));
}

/** A reference is the number of samples of a stereo file. */
struct CountedSamples final : MultiChannelAudioBuffer::DataProvider
{
    // No file is read: "4000" gives two silent channels of 4000 samples, and a text that doesn't
    // start with a number gives none. The returned pointer becomes a counted reference, which then
    // owns the sample.
    MultiChannelAudioBuffer::SampleReference::Ptr loadFile (const juce::String& reference) override
    {
        auto* sample = new MultiChannelAudioBuffer::SampleReference (true, reference);
        sample->buffer.setSize (2, reference.getIntValue());
        sample->buffer.clear();
        sample->sampleRate = 44100.0;
        return sample;
    }

    juce::File normaliseReference (const juce::String&) override { return {}; }
};

TEST_F (InterfaceInput, AWaveformsRangeFollowsTheMouseWhileItIsEnabled)
{
    open (R"(const var w = Content.addAudioWaveform ("w", 0, 0); w.set ("width", 400); w.set ("height", 200);)");

    auto& file = dynamic_cast<MultiChannelAudioBuffer&> (*dynamic_cast<ComplexDataScriptComponent&> (*component ("w")).getUsedDataObject());
    // The provider has to be in place first, since the reference "4000" is loaded through it.
    file.setProvider (new CountedSamples());
    file.fromBase64String ("4000");
    // The display takes the new length later than the buffer does, and the drags below need its
    // range to end at the right edge.
    ASSERT_TRUE (pumpUntil ([&] { return control<AudioDisplayComponent> ("w").getSampleArea (0)->getSampleRange().getEnd() == 4000; }));

    WindowMouse mouse (view());
    // 4000 samples on 400 pixels make 10 samples a pixel. The press at 396 takes the right edge,
    // and 100 pixels to the left move the end by 1000, to 3000.
    mouse.down ({ 396, 100 }).drag ({ 350, 100 }).drag ({ 296, 100 }).up();
    EXPECT_EQ (evaluate ("[w.getRangeStart(), w.getRangeEnd()]"), "[0, 3000]");

    // Writes one property and waits until the display shows the state of both.
    const auto set = [&] (const char* property, bool value)
    {
        component ("w")->set (property, value);
        // Each switches its own: the area as a whole, and the clicks of its handles.
        auto& area = *control<AudioDisplayComponent> ("w").getSampleArea (0);
        // Both are read back, not just the one written, so the wait also catches a write that
        // disturbs the other switch.
        const bool isEnabled = component ("w")->get ("enabled"), takesClicks = component ("w")->get ("enableRange");
        ASSERT_TRUE (pumpUntil ([&] { return area.isAreaEnabled() == takesClicks && area.isEnabled() == isEnabled; }, 10000));
        ASSERT_TRUE (pumpUntil ([&] { return control ("w").isEnabled() == isEnabled; }, 10000));
    };

    // With either switch off, a drag from the handle near x = 300 must leave the end at 3000. The
    // switch goes on again before the other one has its turn.
    for (const auto* property : { "enableRange", "enabled" })
    {
        set (property, false);
        mouse.down ({ 296, 100 }).drag ({ 250, 100 }).drag ({ 200, 100 }).up();
        EXPECT_EQ (evaluate ("w.getRangeEnd()"), "3000") << property;
        set (property, true);
    }

    // Writing one again leaves the other as it was.
    set ("enableRange", false);
    // `enabled` is true already. Writing it must not give the handles back their clicks while
    // `enableRange` is off.
    set ("enabled", true);
    mouse.down ({ 296, 100 }).drag ({ 250, 100 }).drag ({ 200, 100 }).up();
    EXPECT_EQ (evaluate ("w.getRangeEnd()"), "3000");
    set ("enableRange", true);

    // With both switches on, the same handle moves again, 100 pixels and so 1000 samples to 2000.
    // The drags without effect had therefore aimed at the right place.
    mouse.down ({ 296, 100 }).drag ({ 250, 100 }).drag ({ 196, 100 }).up();
    EXPECT_EQ (evaluate ("w.getRangeEnd()"), "2000");
}

TEST_F (InterfaceInput, AFloatingTileReportsTheMouseOfItsPanel)
{
    open (juce::String (describeEvents) + R"(
        const var tile = Content.addFloatingTile ("tile", 50, 50);
        tile.setPosition (50, 50, 200, 100);
        tile.set ("ContentType", "Tabs");)");

    attach ("tile", "clicks", 2);
    rebuildWindow();
    // The click must not come before the tile has built its tabs, as it is meant to land on them
    // and not on an empty tile.
    ASSERT_TRUE (pumpUntil ([&] { return control<FloatingTile> ("tile").getContainer() != nullptr; }, 10000));

    // The tile lies at (50, 50), so (150, 120) is reported as 100,70, counted from the tile
    // although the mouse is over the panel inside it.
    WindowMouse (view()).click ({ 150, 120 });
    EXPECT_TRUE (hears ("[tile click 100,70, tile up 100,70]"));
}

TEST_F (InterfaceInput, AWebPageCallsTheScriptAndFollowsTheComponentsSize)
{
    const TemporaryFolder folder;
    (folder / "index.html").replaceWithText ("<body><script>report ('loaded', window.innerWidth);</script></body>");

    // The callback is bound before the page is loaded, because the page calls `report` as soon as
    // its script runs.
    open (R"(const var web = Content.addWebView ("web", 10, 10);
             web.setPosition (10, 10, 200, 100);
             web.bindCallback ("report", function (args) { heard.push (args); });)");
    dynamic_cast<ScriptWebView&> (*component ("web")).getData().setIndexFile (folder / "index.html");
    control<WebViewWrapper> ("web").refresh();

    // The arguments arrive as one array, hence the double brackets. 200 is the width of the
    // component, as the page itself measures it.
    EXPECT_TRUE (hears ("[[loaded, 200]]"));

    component ("web")->set ("width", 300);
    EXPECT_TRUE (pumpUntil ([&] { return control ("web").getWidth() == 300; }, 10000));
}

TEST_F (InterfaceInput, AWebPageZoomsWithTheScaleFactorAndWithTheViewportAroundTheInterface)
{
    const TemporaryFolder folder;
    (folder / "index.html").replaceWithText ("<body><script>report ('loaded');</script></body>");

    // Kept in a variable because it is compiled twice, before and after the viewport takes the
    // tile.
    const auto code = R"(const var web = Content.addWebView ("web", 10, 10);
                         web.setPosition (10, 10, 200, 100);
                         web.bindCallback ("report", function (args) { heard.push (args[0]); });)";
    recompile (code);

    auto tile = std::make_unique<FloatingTile> (&controller, nullptr, juce::JSON::parse (R"({ "Type": "InterfacePanel" })"));
    // Taken before the tile is moved into the viewport. The move hands over the pointer and leaves
    // the object where it is, so the reference stays valid.
    auto& content = *dynamic_cast<InterfaceContentPanel&> (*tile->getCurrentFloatingPanel()).getContentComponent();
    ZoomableViewport zoomable (std::move (tile));
    zoomable.setSize (400, 300);
    showInWindow (zoomable);

    // The controls look for the viewport when they are built, and the first ones were built before it held them.
    recompile (code);
    // Looked up after the second compilation, which built the controls again, and in this tile's
    // content rather than in the fixture's view.
    auto* page = dynamic_cast<WebViewWrapper*> (content.findControlFor (component ("web").get()));
    ASSERT_NE (page, nullptr);
    auto& data = dynamic_cast<ScriptWebView&> (*component ("web")).getData();
    data.setIndexFile (folder / "index.html");
    page->refresh();
    ASSERT_TRUE (hears ("[loaded]"));

    // Empties the list and asks the page once for its zoom. The page isn't asked again, so the new
    // zoom has to reach it before the question does.
    const auto zoomBecomes = [&] (const char* expected)
    {
        evaluate ("heard.clear()");
        data.evaluate ("probe", "report (document.body.style.zoom);");
        return hears (juce::String ("[") + expected + "]");
    };

    zoomable.applyZoom (2.0f);
    EXPECT_TRUE (zoomBecomes ("2"));

    // The change is sent synchronously, so it is made before the page is asked. The page then
    // reports 1.5, not the product with the viewport's 2, which would be 3.
    controller.getSettingManager().setGlobalScaleFactor (1.5, juce::sendNotificationSync);
    EXPECT_TRUE (zoomBecomes ("1.5"));
}

TEST_F (InterfaceInput, ATextInputHandsTheTypedTextToTheScript)
{
    open (R"(Content.addPanel ("p", 100, 100);
             function ask (parent) { Content.showModalTextInput ({ parentComponent: parent, x: 5, y: 5, width: 80, height: 20, text: "old" },
                                                                 function (ok, text) { heard.push ([ok, text]); }); })");

    // Looks at direct children alone, so finding the editor also tells which component it was put
    // on.
    const auto findEditor = [] (juce::Component& parent) -> juce::TextEditor*
    {
        for (auto* child : parent.getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child); editor != nullptr && editor->isVisible())
                return editor;

        return nullptr;
    };

    evaluate ("ask ('')");
    ASSERT_TRUE (pumpUntil ([&] { return findEditor (view()) != nullptr; }, 10000));
    EXPECT_EQ (findEditor (view())->getBounds(), juce::Rectangle (5, 5, 80, 20));

    // The text is added behind "old", which shows that the caret starts at the end and the old
    // text isn't selected.
    typeText (*findEditor (view()), " new");
    pressKey (*findEditor (view()), juce::KeyPress::returnKey);
    EXPECT_TRUE (hears ("[[true, old new]]"));

    evaluate ("ask ('p')");
    ASSERT_TRUE (pumpUntil ([&] { return findEditor (control ("p")) != nullptr; }, 10000));
    // Escape also calls the script's function, with false and the text as it stands, so the script
    // learns that the input was cancelled.
    pressKey (*findEditor (control ("p")), juce::KeyPress::escapeKey);
    EXPECT_TRUE (hears ("[[true, old new], [false, old]]"));
}

TEST_F (InterfaceInput, ATextInputThatAnotherReplacesIsNotAnsweredAndOneThatLosesTheFocusIsCancelled)
{
    open (R"(Content.addPanel ("p", 100, 100);
             function ask (parent, text) { Content.showModalTextInput ({ parentComponent: parent, text: text },
                                                                       function (ok, t) { heard.push ([ok, t]); }); })");

    // Takes hidden editors too, so a null result means that the editor is gone and not just out of
    // sight.
    const auto findEditor = [] (juce::Component& parent) -> juce::TextEditor*
    {
        for (auto* child : parent.getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                return editor;

        return nullptr;
    };

    evaluate ("ask ('p', 'first')");
    ASSERT_TRUE (pumpUntil ([&] { return findEditor (control ("p")) != nullptr; }, 10000));

    // A name that no component has puts the editor on the whole interface.
    evaluate ("ask ('nowhere', 'second')");
    ASSERT_TRUE (pumpUntil ([&] { return findEditor (view()) != nullptr; }, 10000));
    EXPECT_EQ (findEditor (control ("p")), nullptr);
    EXPECT_EQ (findEditor (view())->getText(), "second");
    // The request gives no position or size, and the editor then takes the full width at the top,
    // 20 pixels high.
    EXPECT_EQ (findEditor (view())->getBounds(), juce::Rectangle (0, 0, view().getWidth(), 20));

    // An editor has to have the focus before it can lose it, and it gets it some time after it
    // appears.
    ASSERT_TRUE (pumpUntil ([&] { return findEditor (view())->hasKeyboardFocus (false); }, 10000));
    findEditor (view())->giveAwayKeyboardFocus();
    // "first" is missing from the list: the editor that was replaced went without calling its
    // function.
    EXPECT_TRUE (hears ("[[false, second]]"));

    // The editor leaves the interface with its answer.
    EXPECT_EQ (findEditor (view()), nullptr);
}

TEST_F (InterfaceInput, ATextInputAskedForJustBeforeTheWindowIsBuiltAgainIsShownThereAndAnswered)
{
    open (R"(function ask (text) { Content.showModalTextInput ({ text: text }, function (ok, t) { heard.push ([ok, t]); }); })");

    const auto findEditor = [this]() -> juce::TextEditor*
    {
        for (auto* child : view().getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child); editor != nullptr && editor->isVisible())
                return editor;

        return nullptr;
    };

    // The new window takes the request as the last one asked for, and then its delivery to the old window reaches it too.
    evaluate ("ask ('name')");
    // No messages run between the request and this call, so the delivery to the old window is
    // still pending when the new one is built.
    rebuildWindow();

    bool delivered = false;
    // Posted behind the messages already waiting, so by the time it runs the pending delivery has
    // been made.
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    ASSERT_TRUE (pumpUntil ([&] { return delivered; }, 10000));

    ASSERT_NE (findEditor(), nullptr) << "the second delivery ended the input unanswered";
    EXPECT_EQ (findEditor()->getText(), "name");
    // The answer must come once, although the window was given the request twice.
    pressKey (*findEditor(), juce::KeyPress::returnKey);
    EXPECT_TRUE (hears ("[[true, name]]"));
}

TEST_F (InterfaceInput, ALabelThatReportsEachKeyPassesOnEachNewTextOnceWhileTheScriptWaits)
{
    setCallback (JavascriptMidiProcessor::onControl, "heard.push (value);");
    open (R"(const var l = Content.addLabel ("l", 0, 0);
             Content.setPropertiesFromJSON ("l", { text: "old", editable: true, updateEachKey: true });)");

    auto& label = control<juce::Label> ("l");
    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    // The editor opens with its text selected, and typing would replace it. With the caret at the
    // end, "x" gives "oldx".
    label.getCurrentTextEditor()->moveCaretToEnd();

    // The checker starts from nothing, so the text that the editor opened with is passed on once.
    EXPECT_TRUE (hears ("[old]"));

    // The test waits for the list after this key and again after the next one. Typed together, the
    // two could be passed on as one text.
    typeText (*label.getCurrentTextEditor(), "x");
    EXPECT_TRUE (hears ("[old, oldx]"));

    // The script's value does not overwrite what is being typed.
    evaluate ("l.setValue ('script')");
    typeText (*label.getCurrentTextEditor(), "y");
    // "script" doesn't appear here either: a value set by the script is not passed back as if it
    // had been typed.
    EXPECT_TRUE (hears ("[old, oldx, oldxy]"));
    EXPECT_EQ (label.getCurrentTextEditor()->getText(), "oldxy");
}

TEST_F (InterfaceInput, APopupPanelClosesWithItsButton)
{
    open (R"(const var p = Content.addPanel ("p", 10, 10);
             p.setPosition (10, 10, 100, 60);
             p.set ("isPopupPanel", true);)");

    // The second pass also shows that a panel closed by its button can be opened again.
    for (const auto* modal : { "false", "true" })
    {
        evaluate (juce::String ("p.setIsModalPopup (") + modal + ")");
        evaluate ("p.showAsPopup (true)");
        ASSERT_TRUE (pumpUntil ([&] { return control ("p").isShowing(); }, 10000)) << modal;
        savePicture (paintToImage (view()), juce::String ("popup-") + modal);

        // The panel covers x from 10 to 110, so this is 12 pixels from its right edge and 10 from
        // its top, where the close button lies.
        WindowMouse (view()).click ({ 98, 20 });
        EXPECT_TRUE (pumpUntil ([&] { return ! control ("p").isVisible(); }, 10000)) << modal;
        // The component has to know as well, not just the control, or the script would still take
        // the panel for open.
        EXPECT_FALSE (component ("p")->isShowing()) << modal;
    }
}

TEST_F (InterfaceInput, ADraggedPanelTellsTheScriptWhereItIsWithinItsBounds)
{
    open (R"(const var p = Content.addPanel ("p", 50, 50);
             p.set ("allowDragging", true);
             p.setDraggingBounds ([0, 0, 200, 150]);)");

    // The drag covers 30 pixels across and 10 down, which takes the panel from (50, 50) to (80,
    // 60).
    WindowMouse (view()).down ({ 60, 60 }).drag ({ 75, 65 }).drag ({ 90, 70 }).up();
    EXPECT_EQ (evaluate ("[p.get ('x'), p.get ('y')]"), "[80, 60]");

    // Followed freely, the mouse would take the panel to (290, 240). The whole panel has to fit in
    // the 200 by 150 area, so its corner stops at that size less its own.
    WindowMouse (view()).down ({ 90, 70 }).drag ({ 300, 250 }).up();
    EXPECT_EQ (evaluate ("[p.get ('x'), p.get ('y')]"), juce::String ("[") + juce::String (200 - control ("p").getWidth()) + ", "
                                                            + juce::String (150 - control ("p").getHeight()) + "]");
    EXPECT_EQ (control ("p").getPosition(), component ("p")->getPosition().getPosition());
}

TEST_F (InterfaceInput, APanelTakesItsDraggingBufferingAndPopupSwitchesWhenItIsBuilt)
{
    open (R"(const var p = Content.addPanel ("p", 50, 50);
             const var q = Content.addPanel ("q", 200, 50);)");

    const auto hasCloseButton = [&]
    {
        const auto children = control ("q").getChildren();
        return std::any_of (children.begin(), children.end(),
                            [] (auto* child) { return dynamic_cast<juce::ImageButton*> (child) != nullptr && child->isVisible(); });
    };

    component ("p")->set ("allowDragging", true);
    component ("p")->set ("bufferToImage", true);
    component ("q")->set ("isPopupPanel", true);
    // Set last, as a marker: once the control shows this tooltip, the switches written to `p`
    // before it have been delivered too, and their missing effect means that they were ignored.
    component ("p")->set ("tooltip", "later");
    ASSERT_TRUE (pumpUntil ([&] { return dynamic_cast<juce::SettableTooltipClient&> (control ("p")).getTooltip() == "later"; }, 10000));

    // The same drag is made before and after the rebuild. Here it leaves the panel at (50, 50),
    // there it moves it to (80, 60).
    WindowMouse (view()).down ({ 60, 60 }).drag ({ 75, 65 }).drag ({ 90, 70 }).up();
    EXPECT_EQ (evaluate ("[p.get ('x'), p.get ('y')]"), "[50, 50]");
    EXPECT_EQ (control ("p").getCachedComponentImage(), nullptr);
    EXPECT_FALSE (hasCloseButton());

    rebuildWindow();
    // The old control had no cached image, so its appearance marks the new control.
    ASSERT_TRUE (pumpUntil ([&] { return control ("p").getCachedComponentImage() != nullptr; }, 10000));
    EXPECT_TRUE (hasCloseButton());

    WindowMouse (view()).down ({ 60, 60 }).drag ({ 75, 65 }).drag ({ 90, 70 }).up();
    EXPECT_EQ (evaluate ("[p.get ('x'), p.get ('y')]"), "[80, 60]");
}

TEST_F (InterfaceInput, KeysReachTheFocusedComponentAndThenTheContent)
{
    open (R"(const var b = Content.addButton ("b", 0, 0);
             b.setKeyPressCallback (function (e)
             {
                 heard.push (e.isFocusChange ? "focus " + e.hasFocus : "b " + e.description);
                 return e.description == "A";
             });
             Content.setKeyPressCallback ("shift + B", function (e) { heard.push ("content " + e.description); });)");

    evaluate ("b.grabFocus()");
    ASSERT_TRUE (pumpUntil ([&] { return control ("b").hasKeyboardFocus (false); }, 10000));
    EXPECT_TRUE (hears ("[focus 1]"));

    auto& peer = *control ("b").getPeer();
    // The button's function returns true for "A" and so keeps it. "shift + B" goes on to the
    // content, which has a function for it. "shift + C" is taken by neither, so the peer is told
    // that the key wasn't used.
    EXPECT_TRUE (peer.handleKeyPress (juce::KeyPress ('A', {}, 'A')));
    EXPECT_TRUE (peer.handleKeyPress (juce::KeyPress ('B', juce::ModifierKeys::shiftModifier, 'B')));
    EXPECT_FALSE (peer.handleKeyPress (juce::KeyPress ('C', juce::ModifierKeys::shiftModifier, 'C')));

    // The content's function is queued, the component's is called at once.
    ASSERT_TRUE (becomes ("heard.length", "5"));
    // The queued call can land before or after the button's entry for "shift + C", so the entries
    // are sorted before they are compared.
    auto heard = juce::StringArray::fromTokens (evaluate ("heard").removeCharacters ("[]"), ",", {});
    heard.trim();
    heard.sort (false);
    EXPECT_EQ (heard.joinIntoString (", "), "b A, b shift + B, b shift + C, content shift + B, focus 1");

    evaluate ("b.loseFocus()");
    EXPECT_TRUE (pumpUntil ([&] { return ! control ("b").hasKeyboardFocus (false); }, 10000));
    // Five entries came before, so the loss of the focus is the sixth, at index 5.
    EXPECT_TRUE (becomes ("heard[5]", "focus 0"));
}

TEST_F (InterfaceInput, AComponentComesForwardGoesBackAndFades)
{
    open (R"(const var a = Content.addPanel ("a", 0, 0); const var b = Content.addPanel ("b", 20, 20);)");

    // A child with a higher index is drawn above, so this is true while `a` lies behind `b`. It
    // asks anew at each call and can serve as a condition to wait for.
    const auto order = [&] { return view().getIndexOfChildComponent (&control ("a")) < view().getIndexOfChildComponent (&control ("b")); };
    ASSERT_TRUE (order()) << "a later component lies above";

    evaluate ("a.setZLevel ('Front')");
    EXPECT_TRUE (pumpUntil ([&] { return ! order(); }, 10000));

    evaluate ("a.setZLevel ('AlwaysOnTop')");
    EXPECT_TRUE (pumpUntil ([&] { return control ("a").isAlwaysOnTop(); }, 10000));
    evaluate ("a.setZLevel ('Default')");
    EXPECT_TRUE (pumpUntil ([&] { return ! control ("a").isAlwaysOnTop(); }, 10000));
    EXPECT_FALSE (order()) << "the default leaves the order as it is";

    evaluate ("a.setZLevel ('Back')");
    EXPECT_TRUE (pumpUntil (order, 10000));

    // Shown again while it still fades out, first by its visible property and then by the fade: the fading picture goes
    // at once, and the fade-out's end leaves the control shown.
    auto& parent = *control ("b").getParentComponent();
    const auto layers = parent.getNumChildComponents();
    // 500 ms is long enough for the fade to be still running at the steps below, which deliver
    // their messages by hand instead of waiting.
    evaluate ("b.fadeComponent (false, 500)");
    component ("b")->getFadeBroadcaster().sendPendingMessage();
    ASSERT_EQ (parent.getNumChildComponents(), layers + 1) << "a picture of the control fades in its place";
    evaluate ("b.fadeComponent (true, 50)");
    // Delivers the visible property before the fade's own message, which fixes the order that this
    // case is about.
    script->getScriptingContent()->getUpdateDispatcher().timerCallback();
    component ("b")->getFadeBroadcaster().sendPendingMessage();
    EXPECT_EQ (parent.getNumChildComponents(), layers);
    EXPECT_TRUE (control ("b").isVisible());
    EXPECT_EQ (control ("b").getAlpha(), 1.0f);

    // The same two fades, now left to run by themselves: the control is hidden at the end of one
    // and fully opaque at the end of the other.
    evaluate ("b.fadeComponent (false, 50)");
    EXPECT_TRUE (pumpUntil ([&] { return ! control ("b").isVisible(); }, 10000));
    evaluate ("b.fadeComponent (true, 50)");
    EXPECT_TRUE (pumpUntil ([&] { return control ("b").isVisible() && control ("b").getAlpha() == 1.0f; }, 10000));
}

TEST_F (InterfaceInput, AKnobThatLocksItselfStaysLockedWhenShownAgain)
{
    open (R"(const var k = Content.addKnob ("k", 0, 0); k.set ("stepSize", 0);)");
    ASSERT_FALSE (control ("k").isEnabled());

    // Waits for the control to hide before showing it again. Without that, the two writes could
    // reach the control together and change nothing.
    const auto showAgain = [&]
    {
        component ("k")->set ("visible", false);
        EXPECT_TRUE (pumpUntil ([&] { return ! control ("k").isVisible(); }, 10000));
        component ("k")->set ("visible", true);
        EXPECT_TRUE (pumpUntil ([&] { return control ("k").isVisible(); }, 10000));
    };

    showAgain();
    EXPECT_FALSE (control ("k").isEnabled()) << "a range without steps can't be turned";

    // A step size above zero unlocks the knob without a rebuild, so the lock follows the range and
    // isn't fixed when the knob is built.
    component ("k")->set ("stepSize", 0.01);
    EXPECT_TRUE (pumpUntil ([&] { return control ("k").isEnabled(); }, 10000));

    // The same must hold for a knob that the script disables, although its range now has steps.
    component ("k")->set ("enabled", false);
    EXPECT_TRUE (pumpUntil ([&] { return ! control ("k").isEnabled(); }, 10000));
    showAgain();
    EXPECT_FALSE (control ("k").isEnabled());
}
} // namespace
} // namespace vexa::test
