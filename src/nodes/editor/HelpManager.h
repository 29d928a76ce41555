#pragma once

#include "base/valuetree/Listeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class MarkdownRenderer;
class MarkdownDatabaseSource;
} // namespace vexa

namespace nodalis
{
/** The comment box of one node: its "Comment" as laid-out markdown in the colour of its "NodeColour", at most 300 wide.

    The canvas keeps one for each node that it shows. It reads only those two properties of the node's tree, so the
    node knows nothing of it. Message thread.
*/
class HelpManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void helpChanged (float newWidth, float newHeight) = 0;
        virtual void repaintHelp() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** The database, if there is one, resolves the comment's links. */
    HelpManager (const juce::ValueTree& nodeTree, vexa::MarkdownDatabaseSource* database);
    ~HelpManager();

    /** Tells the listener the size at once. */
    void addHelpListener (Listener*);
    void removeHelpListener (Listener*);

    /** Width and height of the box beside the node: nothing wide while there is no text. */
    juce::Rectangle<float> getHelpSize() const;

    /** The box, without its leftmost stripe of 10 pixels. Nothing without text. */
    void render (juce::Graphics&, juce::Rectangle<float> area);

    bool hasRenderer() const noexcept { return renderer != nullptr; }
    juce::Colour getColour() const noexcept { return juce::Colour (colour); }

    static constexpr juce::uint32 defaultColour = 0xff90ffb1;

private:
    void propertyChanged (const juce::Identifier&, const juce::var&);
    void rebuild();

    juce::String helpText;
    juce::uint32 colour = defaultColour;
    float width = 300.0f, height = 0.0f;

    juce::Array<juce::WeakReference<Listener>> listeners;
    std::unique_ptr<vexa::MarkdownRenderer> renderer;
    vexa::MarkdownDatabaseSource* database = nullptr;
    vexa::valuetree::PropertyListener propertyListener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HelpManager)
};
} // namespace nodalis
