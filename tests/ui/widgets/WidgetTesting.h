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

/** A window whose user has the answers ready. */
struct AnsweringWindow : juce::Component, WindowPrompts::Holder, private Prompts
{
    Prompts& getPrompts() override { return *this; }

    void chooseFromMenu (const juce::PopupMenu&, juce::Component*, Reply<int> reply) override { reply (menuChoice); }

    void chooseFile (const FileRequest& request, Reply<std::optional<juce::File>> reply) override
    {
        lastRequest = request;
        reply (fileChoice);
    }

    int menuChoice = 0;
    std::optional<juce::File> fileChoice;
    FileRequest lastRequest;
};
} // namespace vexa::test
