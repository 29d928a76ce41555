/*
 * Holds one pooled image behind a guarded shared pointer, fetched either at once or on the first
 * read. Each load builds a new record and swaps it in, so a reader that has already taken the old
 * record finishes with that one.
 */
#include "scripting/content/ComponentImage.h"

#include "core/controller/MainController.h"
#include "pools/PoolCollection.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa
{
namespace
{
PooledImage loadFromPool (MainController& controller, const juce::String& reference)
{
    return controller.getExpansionHandler().loadImageReference ({ &controller, reference, FileHandlerBase::Images });
}
} // namespace

/** Until it is first asked for, the image of a reference that is not loaded yet is not fetched. */
struct ComponentImage::Loaded
{
    juce::Image getImage()
    {
        const std::scoped_lock guard (lock);

        // Exchanging the pointer for null makes this fetch happen once, even if it finds nothing.
        // The lock stays held meanwhile, so a second reader waits for the result instead of
        // copying an empty handle.
        if (controller != nullptr)
            handle = loadFromPool (*std::exchange (controller, nullptr), reference);

        return handle.copyData();
    }

    std::mutex lock;
    PooledImage handle;
    MainController* controller = nullptr;
    juce::String reference;
};

bool ComponentImage::load (MainController& controller, const juce::String& reference)
{
    auto handle = loadFromPool (controller, reference);
    const auto wasFound = (bool) handle;
    std::shared_ptr<Loaded> image;

    if (wasFound)
    {
        image = std::make_shared<Loaded>();
        image->handle = std::move (handle);
    }

    // A failed load stores null here, so the previous image goes as well.
    loaded.set (std::move (image));
    return wasFound;
}

void ComponentImage::loadWhenNeeded (MainController& controller, const juce::String& reference)
{
    auto image = std::make_shared<Loaded>();
    image->controller = &controller;
    image->reference = reference;
    loaded.set (std::move (image));
}

juce::Image ComponentImage::getImage() const
{
    // This copy of the pointer keeps the record alive if another thread replaces it during the
    // fetch.
    const auto current = loaded.get();
    return current != nullptr ? current->getImage() : juce::Image();
}

juce::StringArray ComponentImage::listPool (MainController& controller)
{
    return controller.getPools().getImagePool().getLoadedReferenceStrings();
}
} // namespace vexa
