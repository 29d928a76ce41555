#pragma once

#include "core/controller/ControlledObject.h"
#include "ui/markdown/docs/MarkdownDatabaseHolder.h"

#include <functional>
#include <memory>

namespace vexa
{
class MainController;

/** The product's own documentation, read from the cache files in the "Documentation" folder of its data folder.
    One of the controller's services; the front end makes it by calling installProjectDocumentation().
*/
class ProjectDocDatabaseHolder final : public MarkdownDatabaseHolder, public ControlledObject
{
public:
    explicit ProjectDocDatabaseHolder (MainController*);

    juce::File getCacheFolder() const override;
    juce::File getPagesRootFolder() const override { return getCacheFolder(); }

    /** Always the cache: no source folder is crawled. */
    bool shouldUseCache() const override { return true; }

    void addResolversTo (MarkdownContentProcessor&) override;

    /** A new address becomes the server of the documentation and starts one update from it at once. Message thread. */
    void setProjectURL (juce::URL newURL);
    const juce::URL& getProjectURL() const noexcept { return projectURL; }

    /** Whether the update that the address started is still under way. */
    bool isUpdating() const noexcept { return updater != nullptr; }
    juce::Component* getUpdateWindow() const noexcept { return updater.getComponent(); }

    /** Makes the look of the update window, which the front end points at its instance's alert look; without it the
        window takes the plain alert look. */
    std::function<std::unique_ptr<juce::LookAndFeel>()> createDialogLookAndFeel;

    void createItemGenerators (MarkdownDataBase&) override;

    /** The local copy of the documentation's repository that the pages are edited in. Kept for the session only: the
        settings data has no place for it. Message thread.
    */
    void setLocalRepositoryFolder (const juce::File& folder) { localRepositoryFolder = folder; }
    const juce::File& getLocalRepositoryFolder() const noexcept { return localRepositoryFolder; }

    /** The preview that a documentation panel showed last; it forgets it when it goes. */
    void setCurrentPreview (juce::Component* preview) { currentPreview = preview; }
    juce::Component* getCurrentPreview() const noexcept { return currentPreview.getComponent(); }

private:
    juce::File localRepositoryFolder;
    juce::Component::SafePointer<juce::Component> currentPreview;
    juce::URL projectURL;
    juce::Component::SafePointer<juce::Component> updater;
};

/** Makes the controller's documentation holder and reads its database once. Message thread. */
ProjectDocDatabaseHolder& installProjectDocumentation (MainController&);
} // namespace vexa
