#pragma once

#include "scripting/content/Guarded.h"

#include <juce_graphics/juce_graphics.h>

namespace vexa
{
class MainController;

/** Keeps one image of the pools in use. The window may fetch it while a script loads another. */
class ComponentImage
{
public:
    /** From the expansion that the reference names, or else from the project. False, and empty, if there is no such image. */
    bool load (MainController&, const juce::String& reference);

    /** Like load(), but fetches the image when it is first asked for. A control's filmstrip is not needed until the window
        shows it, and decoding a large one would be most of what an instance costs to start.
    */
    void loadWhenNeeded (MainController&, const juce::String& reference);

    void clear() { loaded.set (nullptr); }

    /** Invalid if nothing is loaded. */
    juce::Image getImage() const;

    /** The references of the images in the project's pool. */
    static juce::StringArray listPool (MainController&);

private:
    struct Loaded;
    Guarded<std::shared_ptr<Loaded>> loaded;
};
} // namespace vexa
