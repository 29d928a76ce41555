#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** Mixed into the nested bodies of an inspector. Each says how large it wants to be, and stacks its children. */
class ComponentWithPreferredSize
{
public:
    enum class Layout
    {
        None = 0,
        Rows = 1,
        Columns = 2
    };

    /** Makes a body for a value, by the first function that can. */
    class BodyFactory
    {
    public:
        using Function = std::function<std::unique_ptr<ComponentWithPreferredSize> (juce::Component* root, const juce::var& value)>;

        void addFactoryFunction (Function function) { functions.push_back (std::move (function)); }
        std::unique_ptr<ComponentWithPreferredSize> create (juce::Component* root, const juce::var& value) const;

    private:
        std::vector<Function> functions;
    };

    virtual ~ComponentWithPreferredSize() = default;

    virtual int getPreferredWidth() const = 0;
    virtual int getPreferredHeight() const = 0;

    /** Takes the preferred size, and lays out the children even if that is no change. */
    void resetSize();

    /** The same for the outermost body around this one. */
    void resetRootSize();

    void addChildWithPreferredSize (std::unique_ptr<ComponentWithPreferredSize>);

    /** With the margins. Invisible children don't count. */
    int getStackedChildHeight() const;
    int getWidestChildWidth() const;

    /** For resized(). */
    void layoutChildren();

    juce::OwnedArray<ComponentWithPreferredSize> children;
    Layout childLayout = Layout::None;
    bool stretchChildren = true; ///< Across the direction of the layout.
    int childGap = 0, marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0;

private:
    juce::Component& asComponent() { return dynamic_cast<juce::Component&> (*this); }
};
} // namespace vexa
