#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** Hands out a window's icons by name. */
/** Reads a path's stream form, as scripts and stored panels hold it, from the front. An unknown byte ends it, as the end
    marker does; a coordinate that is not a finite number is 0. Any data is safe to read.
*/
void readPathData (juce::Path&, const void* data, size_t numBytes);

class PathFactory
{
public:
    struct Description
    {
        Description (const juce::String& name, juce::String description);

        juce::String id, text;
    };

    virtual ~PathFactory() = default;

    virtual juce::String getId() const { return {}; }

    /** Empty for a name that the factory does not know. */
    virtual juce::Path createPath (const juce::String& name) const = 0;

    virtual juce::Array<Description> getDescriptions() const { return {}; }

    /** The names that it knows. */
    const juce::StringArray& getIds() const noexcept { return ids; }

    /** False if the path's bounds, or an area that is not empty, hold a denormal, an infinity or a NaN. */
    static bool canScalePathToArea (const juce::Path&, juce::Rectangle<float>) noexcept;

    /** Fits and centres the path, keeping its proportions, if it can be scaled. */
    static void scalePath (juce::Path&, juce::Rectangle<float>);

    /** The same for a component's bounds in its parent. */
    static void scalePath (juce::Path&, const juce::Component&, float margin);

protected:
    juce::StringArray ids;
};

/** A factory whose paths come from the icon table. Names are matched in the form of sanitizeMarkdownLinkPath(). */
class IconPathFactory : public PathFactory
{
public:
    struct Entry
    {
        const char* name;
        const char* icon = name;
    };

    IconPathFactory (juce::String factoryId, std::initializer_list<Entry>);

    juce::String getId() const override { return id; }
    juce::Path createPath (const juce::String& name) const override;

private:
    const juce::String id;
    juce::StringArray icons;
};

/** The icons of module and chain types. */
struct ChainBarPathFactory final : IconPathFactory
{
    ChainBarPathFactory();
};

/** Fills a path, fitted into an area, in the current colour. */
void fillPathWithin (juce::Graphics&, juce::Path, juce::Rectangle<float>);
} // namespace vexa
