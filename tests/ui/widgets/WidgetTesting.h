#pragma once

#include "base/async/PooledUIUpdater.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/SyntheticInput.h"
#include "ui/widgets/dialogs/WindowPrompts.h"

#include <gtest/gtest.h>

namespace vexa::test
{
/** Paints a component over dark grey, and keeps the picture for a person to look at. */
inline juce::Image takePicture (juce::Component& component, const juce::String& name)
{
    juce::Image image (juce::Image::RGB, component.getWidth(), component.getHeight(), false);
    image.clear (image.getBounds(), juce::Colour (0xff202020));
    juce::Graphics (image).drawImageAt (paintToImage (component), 0, 0);
    savePicture (image, name);
    return image;
}

inline int getBrightness (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getGreen(); }

/** The contrast of two colours as a reader sees it, from 1 for the same to 21 for black on white. Text of 13 pixels wants 4.5. */
inline double getContrast (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 channel)
        {
            const auto v = channel / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };

        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };

    const auto first = luminance (a), second = luminance (b);
    return (std::max (first, second) + 0.05) / (std::min (first, second) + 0.05);
}

/** The contrast of the brightest pixel of an area against the pixel at a place beside it. */
inline double getContrastAgainst (const juce::Image& image, juce::Rectangle<int> area, juce::Point<int> background)
{
    auto brightest = image.getPixelAt (background.x, background.y);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getPerceivedBrightness() > brightest.getPerceivedBrightness())
                brightest = c;

    return getContrast (brightest, image.getPixelAt (background.x, background.y));
}

/** A window whose user has the answers ready. */
struct AnsweringWindow : juce::Component, WindowPrompts::Holder, private Prompts
{
    Prompts& getPrompts() override { return *this; }

    void chooseFromMenu (const juce::PopupMenu& menu, juce::Component*, Reply<int> reply) override
    {
        // Only the items: a copy of the menu would hold on to its look-and-feel.
        lastMenuItems.clear();

        for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
            lastMenuItems.push_back (item.getItem());

        reply (menuChoice);
    }

    void chooseFile (const FileRequest& request, Reply<std::optional<juce::File>> reply) override
    {
        lastRequest = request;
        reply (fileChoice);
    }

    int menuChoice = 0;
    std::vector<juce::PopupMenu::Item> lastMenuItems;
    std::optional<juce::File> fileChoice;
    FileRequest lastRequest;
};
} // namespace vexa::test
