// halvane-draw-spectrograms FOLDER: draws each impulse response's spectrogram into FOLDER/NAME.png, to be looked at.

#include "assets/ImpulseSynthesis.h"
#include "assets/Spectrograms.h"

#include <iostream>

// Synthesises each recipe's impulse afresh and draws it on a 460 by 300 picture, so no audio file
// is read. A picture that can't be written is reported and the loop goes on to the next, with 1 as
// the exit code at the end. A wrong number of arguments gives 2 before anything is drawn.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: halvane-draw-spectrograms FOLDER\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI fontsAndImages;
    // getChildFile takes an absolute path as it is, so FOLDER may be relative or absolute.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    auto hasFailed = false;

    for (const auto& recipe : assets::impulseRecipes)
    {
        const juce::Image picture (juce::Image::RGB, 460, 300, true, juce::SoftwareImageType());
        juce::Graphics g (picture);
        assets::drawSpectrogram (g, picture.getBounds(), assets::synthesiseImpulse (recipe), recipe.name);

        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (picture, png);
        const auto file = folder.getChildFile (juce::String (recipe.name) + ".png");

        if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (png.getData(), png.getDataSize()))
        {
            std::cerr << "halvane-draw-spectrograms: can't write " << file.getFullPathName() << "\n";
            hasFailed = true;
        }
    }

    return hasFailed ? 1 : 0;
}
