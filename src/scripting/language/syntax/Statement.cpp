/*
 * Maintains the links and heights of the syntax tree, and gives expressions their defaults for
 * running and assigning. Heights grow as children are added, so a tree that is too deep is refused
 * while it is being built.
 */
#include "scripting/language/syntax/Statement.h"

namespace vexa::script
{
void Statement::addChild (Ptr child)
{
    growAbove (child->height);
    children.push_back (std::move (child));
}

void Statement::growAbove (int otherHeight)
{
    // A leaf has height 1, and a node over a child of height 3 gets 4. Parents are not told, so a
    // child must be complete before it is added.
    height = std::max (height, otherHeight + 1);

    if (height > maxHeight)
        location.raise ("The code is nested too deeply");
}

bool Statement::replaceChild (Ptr& newChild, const Statement* oldChild)
{
    const auto slot = std::find_if (children.begin(), children.end(), [oldChild] (const auto& child) { return child.get() == oldChild; });

    if (newChild == nullptr || slot == children.end() || ! canReplaceChild ((int) (slot - children.begin())))
        return false;

    // operand() casts children to Expression unchecked, so a plain statement must not replace one.
    if (dynamic_cast<const Expression*> (oldChild) != nullptr && dynamic_cast<const Expression*> (newChild.get()) == nullptr)
        return false;

    std::swap (*slot, newChild);
    childReplaced ((int) (slot - children.begin()));
    return true;
}

bool Statement::mayShowScope() const { return typeid (*this) != typeid (Statement) && typeid (*this) != typeid (Expression); }

bool Statement::areAllChildrenConstant() const
{
    return std::all_of (children.begin(), children.end(), [] (const auto& child) { return child->hasConstantValue(); });
}

ExecutionResult Expression::execute (const Scope& scope, Value*) const
{
    evaluate (scope);
    return ExecutionResult::Completed;
}

void Expression::assignValue (const Scope&, const Value&) const { location.raise ("Cannot assign to this expression!"); }
} // namespace vexa::script
