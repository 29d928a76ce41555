#pragma once

#include "ui/code_editor/TextDocument.h"
#include "ui/code_editor/TooltipWithArea.h"

namespace vxed
{
class LanguageManager;

/** An outline of the document built from its fold ranges: one row per range, nested like them, with a symbol for
    its kind. A double click or the cursor keys move the editor to a range; rows mark the range that holds the
    caret and those on screen. Message thread only. */
class FoldMap : public juce::Component, public FoldableLineRange::Listener, public Selection::Listener
{
public:
    class Item : public juce::Component, public TooltipWithArea::Client
    {
    public:
        enum class Type
        {
            ignored = 0,
            classOrStruct = 1,
            namespaceType = 2,
            enumType = 3,
            other = 4
        };

        Item (FoldableLineRange::WeakPtr, FoldMap&);

        /** Shortens the text in place to the row's title and tells its kind; ignored for control statements,
            comments and markdown fences or rules. Keywords match whole words only. */
        static Type getItemType (juce::String& text);

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override { setSelected (true, true); }
        void setSelected (bool shouldBeSelected, bool grabFocus);
        void setCaretLine (int line);
        void setDisplayedRange (juce::Range<int>);
        void updateHeight();
        void resized() override;
        void paint (juce::Graphics&) override;
        void mouseMove (const juce::MouseEvent&) override { map.tooltip.startWaiting(); }

        /** The whole text below the row, when it is wider than the row. */
        TooltipWithArea::Data getTooltip (juce::Point<float>) override;

        /** The first lines of this range and the nested ones that contain the line, outermost first. */
        void collectStartLines (juce::Array<int>& lines, int line) const;

        juce::Range<int> getLineRange() const;
        static int getDepth (const FoldableLineRange*);

        bool folded = false, caretInside = false, fullyShown = false, partlyShown = false;
        juce::String text;
        Type type = Type::ignored;
        FoldableLineRange::WeakPtr range;
        juce::OwnedArray<Item> children;
        bool selected = false;
        int width = 0;

    private:
        FoldMap& map;
    };

    explicit FoldMap (TextDocument&);
    ~FoldMap() override;

    void rebuild();
    void foldingChanged (FoldableLineRange::WeakPtr) override { rebuild(); }
    void rangesRebuilt (FoldableLineRange::WeakPtr) override { rebuild(); }
    void selectionsChanged() override;
    void visibleLinesChanged (juce::Range<int>) override;

    void resized() override;
    /** A row's tooltip goes into the full editor around the map, which is wider than the map. */
    void parentHierarchyChanged() override;
    void layoutItems();
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    int getBestWidth() const;

    const juce::OwnedArray<Item>& getItems() const noexcept { return items; }
    TooltipWithArea& getTooltip() noexcept { return tooltip; }
    TextDocument& getDocument() noexcept { return document; }

    /** That of the text editor of the full editor around the map, or null. */
    LanguageManager* getLanguageManager() const;

    static constexpr int rowHeight = 24;

private:
    TooltipWithArea tooltip { *this };
    juce::Viewport viewport;
    juce::Component content;
    juce::OwnedArray<Item> items;
    juce::Range<int> displayedLines;
    TextDocument& document;
};
} // namespace vxed
