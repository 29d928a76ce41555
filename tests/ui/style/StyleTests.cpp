#include "support/Painting.h"
#include "ui/style/Fonts.h"
#include "ui/style/Icons.h"
#include "ui/style/MarkdownStyleData.h"
#include "ui/style/PathFactory.h"
#include "ui/style/PixelSnappedGraphics.h"
#include "ui/style/ScrollbarFader.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
TEST (Fonts, VariantsStayWithTheEmbeddedFaces)
{
    const auto oxygen = fonts::fromName ("Oxygen", 20.0f);
    const auto bold = makeBoldFont (oxygen);

    EXPECT_TRUE (bold.isBold());
    EXPECT_EQ (bold.getHeight(), 20.0f);
    EXPECT_EQ (makePlainFont (bold).getTypefacePtr(), oxygen.getTypefacePtr());
    EXPECT_EQ (makeItalicFont (oxygen).getTypefacePtr(), bold.getTypefacePtr());
    EXPECT_EQ (makeBoldFont (fonts::regular()).getTypefacePtr(), fonts::bold().getTypefacePtr());
    EXPECT_TRUE (fonts::isMonospace (makeItalicFont (juce::Font ("Source Sans", 9.0f, 0))));

    const auto code = fonts::fromName ("Consolas", 14.0f);
    EXPECT_FLOAT_EQ (code.getStringWidthFloat ("iiii"), code.getStringWidthFloat ("MMMM"));
}

TEST (Icons, EveryNameOfAFactoryHasADrawing)
{
    const ChainBarPathFactory modules;

    for (const auto& id : modules.getIds())
        EXPECT_FALSE (modules.createPath (id).getBounds().isEmpty()) << id;

    EXPECT_EQ (modules.createPath ("Sample Start"), createIcon ("sample-start"));
    EXPECT_EQ (modules.createPath ("osc"), modules.createPath ("pitch"));
    EXPECT_TRUE (modules.createPath ("table").isEmpty());

    juce::Image sheet (juce::Image::RGB, 12 * 70, 70 * ((int) getIconDrawings().size() / 12 + 1), true);
    juce::Graphics g (sheet);
    g.setColour (juce::Colours::white);

    for (int i = 0; const auto& drawing : getIconDrawings())
    {
        fillPathWithin (g, drawing.toPath(), juce::Rectangle (i % 12 * 70, i / 12 * 70, 70, 70).reduced (8).toFloat());
        ++i;
    }

    test::savePicture (sheet, "icons");
}

TEST (PathFactory, LeavesAPathAloneThatCannotBeScaled)
{
    auto path = createIcon ("cross");
    const auto before = path;

    PathFactory::scalePath (path, { std::numeric_limits<float>::infinity(), 0.0f, 10.0f, 10.0f });
    EXPECT_EQ (path, before);
    EXPECT_TRUE (PathFactory::canScalePathToArea (path, {}));

    path.clear();
    path.addRectangle (1.0e-40f, 0.0f, 1.0f, 1.0f);
    EXPECT_FALSE (PathFactory::canScalePathToArea (path, {}));
}

TEST (PixelSnappedGraphics, DrawsWholePhysicalPixels)
{
    struct Frame : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::white);
            PixelSnappedGraphics (g, *this).drawOnePixelRect ({ 1.3f, 1.3f, 10.1f, 10.1f });
        }
    } frame;

    frame.setSize (20, 20);
    const auto image = test::paintToImage (frame, 2.0f);

    EXPECT_EQ (test::countPixels (image, image.getBounds(), juce::Colours::white, 1), 4 * 20 - 4);
    EXPECT_EQ (test::countPixels (image, image.getBounds(), {}, 1), 40 * 40 - (4 * 20 - 4));
}

TEST (MarkdownStyleData, SurvivesItsObjectForm)
{
    auto light = MarkdownStyleData::makeLightStyle();
    light.fontSize = 11.0f;
    light.font = fonts::regular();

    auto object = light.toDynamicObject();
    object.getDynamicObject()->removeProperty ("bgColour");

    MarkdownStyleData read;
    read.fromDynamicObject (object, [] (const auto& name) { return fonts::fromName (name, 13.0f); });

    EXPECT_EQ (read.getFont(), fonts::regular (11.0f));
    EXPECT_EQ (read.linkColour, light.linkColour);
    EXPECT_EQ (read.bgColour, MarkdownStyleData().bgColour);
}

TEST (ScrollbarFader, FadesToRestEvenAfterABarHasGone)
{
    auto first = std::make_unique<juce::ScrollBar> (true);
    juce::ScrollBar second (false);
    ScrollbarFader fader;

    fader.addScrollBarToAnimate (*first);
    fader.addScrollBarToAnimate (second);
    fader.scrollBarMoved (first.get(), 0.0);
    fader.timerCallback();
    EXPECT_NEAR (second.getAlpha(), 0.95f, 0.01f);

    fader.scrollBarMoved (first.get(), 0.0);
    EXPECT_EQ (second.getAlpha(), 1.0f);
    first.reset();

    for (int i = 0; i < 20; ++i)
        fader.timerCallback();

    EXPECT_NEAR (second.getAlpha(), 0.1f, 0.01f);
    EXPECT_FALSE (fader.isTimerRunning());
}
} // namespace
} // namespace vexa
