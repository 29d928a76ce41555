#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/SyntheticInput.h"
#include "support/TemporaryFolder.h"
#include "ui/markdown/MarkdownCodeComponent.h"
#include "ui/markdown/MarkdownElement.h"
#include "ui/markdown/MarkdownImageProviders.h"
#include "ui/markdown/MarkdownLinkResolvers.h"
#include "ui/markdown/MarkdownRenderer.h"
#include "ui/markdown/MarkdownTextElements.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
const char* const samplePage = R"(---
keywords: Convolution
summary: How the reverb works
---

# Loading a response

The reverb folds the signal with an **impulse response**. See [the glossary](glossary) or jump to [the settings](#settings).

- Drop a *wave file* on the display
- Or pick one from the `Browse` menu

1. Set the dry level
2. Set the wet level

## Settings

| Name | Range | Default |
| --- | --- | ---- |
| Dry | -100 to 0 dB | 0 dB |
| Wet | -100 to 0 dB | -12 dB |

![Waveform](/images/wave.png)

```javascript
Console.print("loaded");
var level = 0.5;
```

> The response is trimmed to its audible length.
)";

/** Shows a renderer as a view does. */
struct DocumentView final : juce::Component
{
    explicit DocumentView (MarkdownRenderer& r) : renderer (r) { renderer.setHostComponent (this); }

    void layOut (int width)
    {
        setSize (width, (int) std::ceil (renderer.getHeightForWidth ((float) width)));
        renderer.placeChildComponents();
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (renderer.getStyleData().bgColour);
        renderer.draw (g, getLocalBounds().toFloat());
    }

    void mouseDown (const juce::MouseEvent& e) override { clicked = renderer.handleLinkClick (e, getLocalBounds().toFloat(), root); }

    MarkdownRenderer& renderer;
    juce::File root;
    bool clicked = false;
};

struct RenderedPage : ::testing::Test
{
    RenderedPage()
    {
        folder.get().getChildFile ("images").createDirectory();
        juce::Image wave (juce::Image::RGB, 300, 80, true);
        {
            juce::Graphics g (wave);
            g.fillAll (juce::Colour (0xff203040));
            g.setColour (juce::Colour (0xff90ffb1));

            for (int x = 0; x < 300; ++x)
                g.drawVerticalLine (x, 40.0f - 30.0f * std::sin ((float) x * 0.1f) * std::exp (-(float) x / 120.0f), 41.0f);
        }

        juce::FileOutputStream stream (folder.get().getChildFile ("images/wave.png"));
        juce::PNGImageFormat().writeImageToStream (wave, stream);
        stream.flush();

        folder.get().getChildFile ("glossary.md").replaceWithText ("# Glossary\n\nWords and what they mean.");

        renderer.setImageProvider (std::make_unique<MarkdownParser::FileBasedImageProvider> (&renderer, folder.get()));
        renderer.setLinkResolver (std::make_unique<MarkdownParser::FileLinkResolver> (folder.get()));
        renderer.setStyleData (MarkdownStyleData());
        view.root = folder.get();
    }

    HyperLink findLink (const juce::String& text)
    {
        for (int i = 0; i < renderer.getNumElements(); ++i)
            for (const auto& link : renderer.getElement (i)->hyperLinks)
                if (link.displayString == text)
                    return link;

        return {};
    }

    /** A link's area, in the view. */
    juce::Rectangle<float> findLinkArea (const juce::String& text)
    {
        auto top = 0.0f;

        for (int i = 0; i < renderer.getNumElements(); ++i)
        {
            auto& element = *renderer.getElement (i);

            for (const auto& link : element.hyperLinks)
                if (link.displayString == text)
                    return link.area.translated (0.0f, top);

            top += element.getTopMargin() + element.getLastHeight();
        }

        return {};
    }

    juce::Point<float> findLinkCentre (const juce::String& text) { return findLinkArea (text).getCentre(); }

    test::TemporaryFolder folder;
    MarkdownRenderer renderer { samplePage };
    DocumentView view { renderer };
};

TEST_F (RenderedPage, LaysOutEveryKindOfElement)
{
    ASSERT_TRUE (renderer.getParseResult().wasOk()) << renderer.getParseResult().getErrorMessage();

    view.layOut (600);
    const auto picture = test::paintToImage (view);
    test::savePicture (picture, "markdown-page-600");

    const auto wide = renderer.getHeightForWidth (600.0f);
    const auto narrow = renderer.getHeightForWidth (280.0f);
    EXPECT_GT (narrow, wide);
    EXPECT_EQ (renderer.getHeightForWidth (600.0f), wide);

    view.layOut (280);
    test::savePicture (test::paintToImage (view), "markdown-page-280");

    // The picture is drawn unscaled, and its green trace shows.
    EXPECT_GT (test::countPixels (picture, picture.getBounds(), juce::Colour (0xff203040)), 300 * 60);

    // The code block's editor has been placed in the page.
    auto editors = 0;

    for (auto* child : view.getChildren())
        editors += dynamic_cast<MarkdownCodeComponentBase*> (child) != nullptr ? 1 : 0;

    EXPECT_EQ (editors, 1);
}

TEST_F (RenderedPage, HasLinksThatCanBeHit)
{
    view.layOut (600);

    const auto centre = findLinkCentre ("the glossary");
    ASSERT_FALSE (centre.isOrigin());

    const auto hit = renderer.getHyperLink (centre.toInt(), view.getLocalBounds().toFloat());
    ASSERT_TRUE (hit.valid);
    EXPECT_EQ (hit.displayString, "the glossary");
    EXPECT_FALSE (renderer.getHyperLink (centre.toInt() + juce::Point<int> (0, 300), view.getLocalBounds().toFloat()).valid);

    // The area lies over the link's drawn letters, descenders and all, with none of them above or below it.
    const auto area = findLinkArea ("the glossary").getSmallestIntegerContainer();
    const auto picture = test::paintToImage (view);
    const auto linkColour = renderer.getStyleData().linkColour;
    EXPECT_GT (test::countPixels (picture, area, linkColour), 20);
    EXPECT_EQ (test::countPixels (picture, area.withHeight (4).translated (0, -4), linkColour), 0);
    EXPECT_EQ (test::countPixels (picture, area.withHeight (4).translated (0, area.getHeight()), linkColour), 0);

    test::Mouse (view).click (centre);
    EXPECT_TRUE (view.clicked);
    EXPECT_EQ (renderer.getCurrentText(), "# Glossary\n\nWords and what they mean.");

    renderer.goBackOrForward (false);
    EXPECT_EQ (renderer.getCurrentText(), samplePage);
    renderer.goBackOrForward (true);
    EXPECT_TRUE (renderer.getCurrentText().startsWith ("# Glossary"));
}

TEST_F (RenderedPage, ScrollsToAnAnchorInPlace)
{
    struct Scrolls final : MarkdownRenderer::Listener
    {
        void documentParsed (const juce::Result&) override { ++parses; }
        void scrollPositionRequested (float y) override { positions.push_back (y); }

        int parses = 0;
        std::vector<float> positions;
    } listener;

    renderer.addListener (&listener);
    view.layOut (600);

    test::Mouse (view).click (findLinkCentre ("the settings"));
    ASSERT_TRUE (test::pumpUntil ([&] { return ! listener.positions.empty(); }));

    EXPECT_EQ (renderer.getCurrentText(), samplePage);
    EXPECT_EQ (listener.parses, 0);
    ASSERT_EQ (listener.positions.size(), 1u);
    EXPECT_GT (listener.positions.front(), 100.0f);
    EXPECT_EQ (renderer.findAnchorAtY ((int) listener.positions.front() + 80), "#settings");

    // A second click still answers.
    test::Mouse (view).click (findLinkCentre ("the settings"));
    ASSERT_TRUE (test::pumpUntil ([&] { return listener.positions.size() == 2; }));
    EXPECT_EQ (listener.positions.back(), listener.positions.front());
}

TEST_F (RenderedPage, DrawsOnlyWhatIsVisibleOnceLaidOut)
{
    view.layOut (600);

    const auto drawAt = [&] (juce::Rectangle<int> visible)
    {
        juce::Image image (juce::Image::ARGB, 600, view.getHeight(), true);
        juce::Graphics g (image);
        renderer.draw (g, view.getLocalBounds().toFloat(), visible);
        return image;
    };

    const juce::Rectangle<int> top (0, 0, 600, 60);
    const auto first = drawAt (top);
    const auto second = drawAt (top);
    const auto bottom = juce::Rectangle<int> (0, view.getHeight() - 100, 600, 100);

    EXPECT_GT (test::countPixels (first, bottom, juce::Colours::transparentBlack, 0), 0);
    EXPECT_LT (test::countPixels (first, bottom, juce::Colours::transparentBlack, 0), 600 * 100);
    EXPECT_EQ (test::countPixels (second, bottom, juce::Colours::transparentBlack, 0), 600 * 100);
}

TEST_F (RenderedPage, SelectsCopiesAndSearches)
{
    view.layOut (600);

    renderer.selectElementsInArea ({ 0.0f, 0.0f, 600.0f, (float) view.getHeight() });
    const auto text = renderer.getSelectedText();
    EXPECT_TRUE (text.contains ("- Drop a wave file on the display\n"));
    EXPECT_TRUE (text.contains ("1. Set the dry level\n"));
    EXPECT_TRUE (text.contains ("Table\n"));

    renderer.selectElementsInArea ({});
    EXPECT_EQ (renderer.getSelectedText(), "");

    // A drag straight down has no width, and still selects what it crosses.
    renderer.selectElementsInArea ({ 40.0f, 0.0f, 0.0f, (float) view.getHeight() });
    EXPECT_TRUE (renderer.getSelectedText().contains ("1. Set the dry level\n"));
    renderer.selectElementsInArea ({});

    const auto matches = renderer.findSearchMatches ("level");
    EXPECT_GE (matches.getNumRectangles(), 3);

    renderer.selectElementsInArea ({ 0.0f, 300.0f, 600.0f, 10.0f });
    const auto picture = test::paintToImage (view);
    test::savePicture (picture, "markdown-page-search");
    EXPECT_GT (test::countPixels (picture, matches.getBounds().toNearestInt(), juce::Colour (0xff993333), 40), 20);
    EXPECT_TRUE (renderer.findSearchMatches ("l").isEmpty());
}

TEST (MarkdownRenderer, GoesBackToWhereItWas)
{
    test::TemporaryFolder folder;
    (folder / "a.md").replaceWithText ("# A\n\nfirst page");
    (folder / "b.md").replaceWithText ("# B\n\n## Part\n\nsecond page");

    MarkdownRenderer renderer ("start");
    renderer.setLinkResolver (std::make_unique<MarkdownParser::FileLinkResolver> (folder.get()));
    renderer.parse();
    renderer.getHeightForWidth (400.0f);

    renderer.gotoLink (DocLink (folder.get(), "a"));
    renderer.getHeightForWidth (400.0f);
    renderer.visibleAreaMoved ({ 0, 120, 400, 300 });
    renderer.gotoLink (DocLink (folder.get(), "b"));
    renderer.getHeightForWidth (400.0f);
    EXPECT_TRUE (renderer.getCurrentText().contains ("second page"));

    // Another anchor on the same page is a step of its own.
    renderer.gotoLink (DocLink (folder.get(), "b#part"));
    EXPECT_TRUE (renderer.getCurrentText().contains ("second page"));

    renderer.goBackOrForward (false);
    renderer.goBackOrForward (false);
    EXPECT_TRUE (renderer.getCurrentText().contains ("first page"));
    EXPECT_EQ (renderer.getScrollY(), 120.0f);

    renderer.goBackOrForward (false);
    EXPECT_EQ (renderer.getCurrentText(), "start");
    EXPECT_FALSE (renderer.canGoBackOrForward (false));

    renderer.goBackOrForward (true);
    EXPECT_TRUE (renderer.getCurrentText().contains ("first page"));
    EXPECT_TRUE (renderer.canGoBackOrForward (true));
    test::pumpPending();
}

TEST (MarkdownRenderer, AWebLinkLeavesThePageAndItsHistory)
{
    struct Catching final : MarkdownParser::LinkResolver
    {
        juce::String getMarkdownFor (const DocLink&) override { return {}; }
        std::unique_ptr<LinkResolver> createCopyFor (MarkdownParser&) const override { return {}; }
        juce::Identifier getTypeId() const override { return "Catching"; }
        int getResolverPriority() const override { return 4; }
        bool onLinkClicked (const DocLink& link) override { return link.getType() == DocLink::Type::Web && ++clicks > 0; }
        int clicks = 0;
    };

    MarkdownRenderer renderer ("start");
    auto catching = std::make_unique<Catching>();
    auto& clicks = catching->clicks;
    renderer.setLinkResolver (std::move (catching));
    renderer.parse();

    renderer.gotoLink (DocLink::createWithoutRoot ("https://example.com"));
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (renderer.getCurrentText(), "start");
    EXPECT_FALSE (renderer.canGoBackOrForward (false)) << "no step to go back over";

    renderer.gotoLink (DocLink::createWithoutRoot ("#part"));
    EXPECT_TRUE (renderer.canGoBackOrForward (false)) << "an anchor is a step";
    test::pumpPending();
}

TEST (MarkdownRenderer, KeepsItsHeightForNoWidthAndAnchorsAHeadlineAboveItsMargin)
{
    MarkdownRenderer renderer ("para\n\n## Head\n\ntext");
    renderer.parse();

    const auto height = renderer.getHeightForWidth (300.0f);
    ASSERT_GT (height, 0.0f);
    EXPECT_EQ (renderer.getHeightForWidth (0.0f), height);

    ASSERT_GE (renderer.getNumElements(), 2);
    auto* first = renderer.getElement (0);
    auto* headline = dynamic_cast<MarkdownParser::Headline*> (renderer.getElement (1));
    ASSERT_NE (headline, nullptr);
    EXPECT_FLOAT_EQ (headline->anchorY, first->getTopMargin() + first->getHeightForWidthCached (300.0f));
    test::pumpPending();
}

TEST (MarkdownRenderer, DoesNotCallAListenerThatHasGone)
{
    MarkdownRenderer renderer ("# A\n\ntext");
    renderer.parse();
    renderer.getHeightForWidth (300.0f);

    struct Counting final : MarkdownRenderer::Listener
    {
        void documentParsed (const juce::Result&) override {}
        void scrollPositionRequested (float) override { ++*calls; }
        int* calls;
    };

    auto calls = 0;
    auto listener = std::make_unique<Counting>();
    listener->calls = &calls;
    renderer.addListener (listener.get());

    renderer.scrollToY (10.0f);
    listener = nullptr;
    test::pumpPending();
    EXPECT_EQ (calls, 0);

    renderer.setScrollingSuspended (true);
    renderer.scrollToY (50.0f);
    EXPECT_EQ (renderer.getScrollY(), 10.0f);
}

TEST (MarkdownRenderer, CachesItsLayoutPerWidth)
{
    struct Counted final : MarkdownParser::Element
    {
        Counted (MarkdownParser& p, int* count) : Element (p, 0), layouts (count) {}

        void draw (juce::Graphics&, juce::Rectangle<float>) override {}
        float getHeightForWidth (float) override { return (float) ++*layouts; }
        float getTopMargin() const override { return 0.0f; }
        juce::String getTextToCopy() const override { return {}; }

        int* layouts;
    };

    auto layouts = 0;
    MarkdownParser parser ({});
    Counted element (parser, &layouts);
    element.getHeightForWidthCached (100.0f);
    element.getHeightForWidthCached (100.0f);
    EXPECT_EQ (layouts, 1);
    element.getHeightForWidthCached (100.0f, true);
    EXPECT_EQ (layouts, 2);
}

/** The document keeps its height per width too: asked again for the same width, it does not walk its elements. */
TEST (MarkdownRenderer, KeepsTheDocumentsHeightUntilTheWidthChangesOrAnUpdateIsForced)
{
    struct Counted final : MarkdownParser::Element
    {
        Counted (MarkdownParser& p, int& layoutCount, int& visitCount) : Element (p, 0), layouts (layoutCount), visits (visitCount) {}

        void draw (juce::Graphics&, juce::Rectangle<float>) override {}
        float getHeightForWidth (float) override { return (float) ++layouts; }
        float getTopMargin() const override
        {
            ++visits;
            return 0.0f;
        }

        juce::String getTextToCopy() const override { return {}; }

        int &layouts, &visits;
    };

    struct Document final : MarkdownRenderer
    {
        Document() : MarkdownRenderer ({}) {}
        void add (std::unique_ptr<Element> element) { elements.push_back (std::move (element)); }
    };

    Document document;
    int layouts[2] {}, visits[2] {};

    for (int i = 0; i < 2; ++i)
        document.add (std::make_unique<Counted> (document, layouts[i], visits[i]));

    const struct
    {
        float width;
        bool forced;
        float height;
        int layouts, visits;
    } steps[] = {
        { 100.0f, false, 2.0f, 1, 1 }, // laid out
        { 100.0f, false, 2.0f, 1, 1 }, // the same width: nothing asked
        { 0.0f, false, 2.0f, 1, 1 },   // no width: the last height
        { 100.0f, true, 4.0f, 2, 2 },  // forced: every element measured again
        { 200.0f, false, 6.0f, 3, 3 }, // a new width
        { 100.0f, false, 8.0f, 4, 4 }, // back to the first: measured again, as each element keeps only its last width
    };

    for (const auto& step : steps)
    {
        EXPECT_EQ (document.getHeightForWidth (step.width, step.forced), step.height) << step.width << (step.forced ? " forced" : "");

        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ (layouts[i], step.layouts) << step.width;
            EXPECT_EQ (visits[i], step.visits) << step.width;
        }
    }
}
} // namespace
} // namespace vexa
