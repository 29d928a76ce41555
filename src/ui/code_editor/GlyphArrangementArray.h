#pragma once

#include "ui/code_editor/Selection.h"

namespace vxed
{
/** The document's layout cache, one entry per line: the text without its line end, one token type per character,
    the rows of a wrapped line and the glyphs to paint. An entry is laid out once and kept until invalidated.
    Entries are shared, so a painter may keep one alive while the array changes. Message thread only. */
class GlyphArrangementArray
{
public:
    /** How a column past the last known position of a wrapped line is read. */
    enum class EndMode
    {
        lastCharacter = 1,
        afterLastCharacter = 2
    };

    struct Entry : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<Entry>;

        explicit Entry (const juce::String& lineText);

        /** Lays out an unwrapped line's glyphs the first time they are needed. */
        void ensureGlyphs (const juce::Font&);

        /** (row, column in row); the column counts visual columns. */
        juce::Point<int> getPosition (int column, EndMode) const;

        /** One horizontal segment per row the columns cover, in the entry's own coordinates. */
        juce::Array<juce::Line<float>> getRowSegments (juce::Range<int> columns, bool markEmptyLine) const;

        /** A line made of optional whitespace and a "//!" comment. */
        bool isBookmarkLine() const;

        juce::String text;
        juce::GlyphArrangement glyphsWithTrailingSpace, glyphs;
        juce::Array<int> tokens;
        bool layoutDirty = true, wrapped = false;
        juce::Array<juce::Point<int>> positions;
        bool glyphsValid = false;
        juce::Rectangle<float> rectangle;
        juce::Array<int> rowLengths;
        float height = 0.0f;
    };

    /** The width of the first n characters with tabs to the next multiple of 4; n = -1 for all. */
    static int getVisualWidth (const juce::String&, int numCharacters = -1);

    int size() const noexcept { return entries.size(); }
    bool isWrapping() const noexcept { return maxLineWidth != -1; }

    const juce::String& getLineText (int line) const;
    Entry* getEntry (int line) const { return entries[line].get(); }

    void insertLine (int index, const juce::String& lineText);
    void setLine (int index, const juce::String& lineText);
    void removeLines (juce::Range<int>);

    /** An empty range marks every line; otherwise start to end, the end included. Then lays out the dirty ones. */
    void invalidate (juce::Range<int>);
    void layoutLine (int line);

    int getTokenType (int line, int column, int defaultType) const;
    void applyTokens (int line, const Selection& zone);
    void clearTokens (int line);
    bool lineContainsToken (int line, int type) const;

    /** The glyphs of a line, moved by the text margin and down to the baseline. A token type other than -1 keeps
        only its glyphs; a visible range drops the glyphs outside it. */
    juce::GlyphArrangement getGlyphs (int line, float baselineY, int tokenType, juce::Range<float> visibleX,
                                      bool withTrailingSpace);

    /** Token types laid out in bold by the script tokeniser. */
    static bool isBoldToken (int tokenType) noexcept { return tokenType == 2 || tokenType == 10 || tokenType == 11; }

    static constexpr float textMargin = 6.0f;

    juce::ReferenceCountedArray<Entry> entries;
    juce::Rectangle<float> characterRectangle;
    int maxLineWidth = -1;
    juce::Font font;
    bool keepLayouts = true;
};
} // namespace vxed
