#include "scripting/content/ComponentImage.h"

#include "core/controller/MainController.h"
#include "pools/PoolCollection.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa
{
struct ComponentImage::Loaded
{
    PooledImage handle;
};

bool ComponentImage::load (MainController& controller, const juce::String& reference)
{
    auto handle = controller.getExpansionHandler().loadImageReference ({ &controller, reference, FileHandlerBase::Images });
    const auto wasFound = (bool) handle;
    loaded.set (wasFound ? std::make_shared<Loaded> (Loaded { std::move (handle) }) : nullptr);
    return wasFound;
}

juce::Image ComponentImage::getImage() const
{
    const auto current = loaded.get();
    return current != nullptr ? current->handle.copyData() : juce::Image();
}

juce::StringArray ComponentImage::listPool (MainController& controller)
{
    return controller.getPools().getImagePool().getLoadedReferenceStrings();
}
} // namespace vexa
