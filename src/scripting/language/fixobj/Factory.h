#pragma once

#include "scripting/language/fixobj/Array.h"

namespace vexa::fixobj
{
/** Makes the records, arrays and stacks of one layout. It keeps what it has made, so that no callback ever frees one. */
class Factory final : public ConstScriptingObject
{
public:
    Factory (ScriptHost*, const juce::var& prototype);

    /** Each gives undefined if the prototype gave no layout, or the count is negative. */
    juce::var create();
    juce::var createArray (int numElements);
    juce::var createStack (int numElements);

    /** A member's name, two to four names separated by commas, or a function. Any other value lifts an order by members. */
    void setCompareFunction (const juce::var&);

    const Layout& getLayout() const noexcept { return *layout; }
    juce::Identifier getObjectName() const override { return "FixObjectFactory"; }

private:
    template <typename Container>
    juce::var createContainer (int numElements);

    const Layout::Ptr layout;
    const std::shared_ptr<Comparer> comparer = std::make_shared<Comparer>();
    std::vector<juce::var> created;
};
} // namespace vexa::fixobj
