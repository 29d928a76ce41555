#pragma once

#include "scripting/language/objects/ScriptingObject.h"
#include "ui/controls/drawing/MarkdownAction.h"
#include "ui/markdown/MarkdownImageProviders.h"

namespace vexa
{
class MainController;

namespace ScriptingObjects
{
/** Lays markdown out and draws it into a panel with drawMarkdownText(). Its methods run on the thread of the script callback. */
class MarkdownObject final : public ConstScriptingObject
{
public:
    /** Answers the links of a markdown text with paths and images that the script names. */
    class ScriptedImageProvider final : public MarkdownParser::ImageProvider
    {
    public:
        /** The entries are an array of objects with "URL", "Type" ("Path" or not), "Data", "Colour" and "Reference". */
        ScriptedImageProvider (MainController&, MarkdownParser*, const juce::var& entries);

        juce::Image createImageFor (const DocLink&, float width) override;
        std::unique_ptr<ImageProvider> createCopyFor (MarkdownParser&) const override;
        juce::Identifier getTypeId() const override { return "ScriptedImageProvider"; }
        int getProviderPriority() const override { return 5; }

    private:
        struct Entry
        {
            DocLink link;
            bool isPath = false;
            juce::Path path;
            juce::Colour colour;
            juce::Image image;
        };

        juce::Image createImage (Entry&, float width) const;

        MainController& controller;
        const juce::var data;
        std::vector<Entry> entries;
    };

    MarkdownObject (ScriptHost*, MainController*);

    juce::Identifier getObjectName() const override { return "MarkdownRenderer"; }

    /** The one action that every drawMarkdownText() of this object records. */
    DrawActions::MarkdownAction::Ptr getAction() const { return action; }

    void setText (const juce::String& markdown);
    void setStyleData (const juce::var& style);
    juce::var getStyleData() const;

    /** The height that the text takes at the area's width. */
    float setTextBounds (const juce::var& area);
    void setImageProvider (const juce::var& entries);

private:
    MainController* const controller;
    const DrawActions::MarkdownAction::Ptr action;
};
} // namespace ScriptingObjects
} // namespace vexa
