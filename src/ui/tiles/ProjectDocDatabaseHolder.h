#pragma once

#include "core/controller/ControlledObject.h"
#include "ui/markdown/docs/MarkdownDatabaseHolder.h"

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
    void createItemGenerators (MarkdownDataBase&) override;
};

/** Makes the controller's documentation holder and reads its database once. Message thread. */
ProjectDocDatabaseHolder& installProjectDocumentation (MainController&);
} // namespace vexa
