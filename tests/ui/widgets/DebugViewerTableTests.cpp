/*
 * Checks that the table hands an object to the maker registered under its getObjectName(), passes
 * the expression along, and gives nullptr for a name without a maker. Both tests work on the one
 * shared instance from getInstance(), so each takes out again what it registered. An entry left
 * over from the first test would write to a local string that is gone.
 */
#include "ui/widgets/controls/DebugViewerTable.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
struct NamedObject final : DebugableObjectBase
{
    explicit NamedObject (juce::Identifier n) : name (n) {}
    juce::Identifier getObjectName() const override { return name; }
    const juce::Identifier name;
};
} // namespace

TEST (DebugViewerTable, MakesTheViewerRegisteredForTheObjectsNameAndNothingForOthers)
{
    auto& table = DebugViewerTable::getInstance();
    juce::String seenExpression;

    table.registerViewer ("TestViewerObject",
                          [&] (DebugableObjectBase& object, const juce::String& expression, ApiProviderBase::Holder*)
                          {
                              seenExpression = expression;
                              auto viewer = std::make_unique<juce::Component> (object.getObjectName().toString());
                              viewer->setSize (120, 40);
                              return viewer;
                          });

    NamedObject shown ("TestViewerObject"), other ("SomethingElse");

    const auto viewer = table.createViewer (shown, "obj.child", nullptr);
    ASSERT_NE (viewer, nullptr);
    EXPECT_EQ (viewer->getName(), "TestViewerObject");
    EXPECT_EQ (seenExpression, "obj.child");
    EXPECT_EQ (table.createViewer (other, "x", nullptr), nullptr);

    table.unregisterViewer ("TestViewerObject");
    EXPECT_FALSE (table.hasViewer ("TestViewerObject"));
    EXPECT_EQ (table.createViewer (shown, "obj.child", nullptr), nullptr);
}

TEST (DebugViewerTable, AMakerMayAskTheTableItself)
{
    auto& table = DebugViewerTable::getInstance();
    // The maker calls back into the table while createViewer() is still running it, so a table
    // that held a non-recursive lock around the call would hang here.
    table.registerViewer ("Nested", [&] (DebugableObjectBase&, const juce::String&, ApiProviderBase::Holder*)
                          { return table.hasViewer ("Nested") ? std::make_unique<juce::Component>() : nullptr; });

    NamedObject shown ("Nested");
    EXPECT_NE (table.createViewer (shown, "n", nullptr), nullptr);
    table.unregisterViewer ("Nested");
}
} // namespace vexa
