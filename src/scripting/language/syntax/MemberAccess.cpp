/*
 * Reads and writes "parent.member" and "object[index]", and builds the values of object and array
 * literals. A read tries the cheapest source first: storage that never moves, then a local of the
 * function, then a named variable, and only then the parent's own evaluation. The evaluateNumber()
 * versions repeat the common cases of evaluate() and must agree with them; whatever they can't
 * settle goes to the base class. Pointers to fixed storage are learned in the constructors and
 * again when a child is replaced, so they always belong to the current operands.
 */
#include "scripting/language/syntax/MemberAccess.h"

#include "data/VariantBuffer.h"
#include "scripting/language/fixobj/ObjectReference.h"
#include "scripting/language/objects/ApiClass.h"
#include "scripting/language/syntax/References.h"
#include "scripting/language/values/Release.h"
#include "scripting/language/values/VarLayout.h"

namespace vexa::script
{
namespace
{
const juce::Identifier lengthId ("length");

/** What Expression::evaluateNumber() gives for a value kept in a var. */
forcedinline Value::Number giveVar (const juce::var& kept, OtherValue& other)
{
    const Value value (kept);

    // For a number, `other` stays unconstructed and the returned kind says so. Anything else is
    // built in the raw space of `other`, for the caller to take from there.
    if (! value.isNumberLike())
        ::new (static_cast<void*> (&other.value)) Value (value);

    return value.asNumber();
}
} // namespace

// readsLength is worked out from `member`, not from the moved-from `name`. That relies on the
// class declaring `member` first, since members are initialised in the order of their declaration.
DotOperator::DotOperator (SourceLocation place, Expression::Ptr parent, juce::Identifier name)
    : Expression (std::move (place), std::move (parent)), member (std::move (name)), readsLength (member == lengthId)
{
    keptParent = getParent().getFixedStorage();
    numbersInRegisters = true;
}

Value::Number DotOperator::evaluateNumber (const Scope& scope, OtherValue& other) const
{
    // The common cases of evaluate(), each giving the same value without making one.
    const auto* kept = keptParent != nullptr ? keptParent : getParent().findLocal (scope);

    if (kept != nullptr)
    {
        // An array of three elements gives the integer 3. Any other member of an array matches
        // neither test here and ends in the general path.
        if (const auto* array = kept->getArray(); array != nullptr && readsLength)
            return Value (array->size()).asNumber();

        // Just a property that the object itself holds is taken here. A missing one may still be
        // answered by the virtual getProperty(), which the general path asks.
        if (auto* object = kept->getDynamicObject(); object != nullptr && ! readsLength)
            if (const auto* own = object->getProperties().getVarPointer (member))
                return giveVar (*own, other);
    }
    else if (const auto* variable = getParent().findNamedVariable (scope))
    {
        if (readsLength)
        {
            // isKnown() comes first, because isArray() and readArray() depend on the layout of a
            // var having been recognised. Without it the general path finds the length.
            if (const auto& layout = VarLayout::get(); layout.isKnown() && layout.isArray (*variable))
                return Value (layout.readArray (*variable)->size()).asNumber();
        }
        else if (auto* object = findDynamicObject (*variable))
        {
            if (const auto* own = object->getProperties().getVarPointer (member))
                return giveVar (*own, other);
        }
    }

    // Texts, buffers, API objects, missing properties and unknown layouts arrive here, as does a
    // parent that is kept nowhere.
    return Expression::evaluateNumber (scope, other);
}

Value DotOperator::evaluate (const Scope& scope) const
{
    const auto& parent = getParent();

    // The parent is read where it is kept, without a copy of it: a literal, a constant, a register or a place of the function.
    const auto* kept = keptParent;

    if (kept == nullptr)
        kept = parent.findLocal (scope);

    if (kept != nullptr)
    {
        // Settled here to spare the comparisons in readMember(), which would give the same length.
        if (const auto* array = kept->getArray(); array != nullptr && readsLength)
            return Value (array->size());

        return readMember (*kept);
    }

    // A property of an object or the length of an array in a variable, read without a copy of either. The object only needs
    // keeping alive while code of its own may run.
    if (const auto* variable = parent.findNamedVariable (scope))
    {
        // If the variable holds no array, control leaves this block without returning. A text, a
        // buffer or an object with a property of that name is then served by readMember() below.
        if (readsLength)
        {
            if (const auto& layout = VarLayout::get(); layout.isKnown() && layout.isArray (*variable))
                return Value (layout.readArray (*variable)->size());
        }
        else if (auto* object = findDynamicObject (*variable))
        {
            // Copying a property that is there runs no code of the object, so this path takes no
            // reference to it.
            if (const auto* own = object->getProperties().getVarPointer (member))
                return Value (*own);

            const juce::DynamicObject::Ptr keptAlive (object);
            return Value (object->getProperty (member));
        }
    }

    // Without storage the parent is evaluated into a temporary, which lives until readMember() has
    // returned its own value.
    const auto* stored = parent.findStorage (scope);
    return stored != nullptr ? readMember (*stored) : readMember (parent.evaluate (scope));
}

// Tries the kinds of parent in turn, and the first that knows the member wins. "length" is no
// reserved name: an object that is neither array, buffer nor text goes on to the later tests with
// it. A parent that fits none of them gives undefined instead of an error.
Value DotOperator::readMember (const Value& parent) const
{
    if (member == lengthId)
    {
        if (const auto* array = parent.getArray())
            return Value (array->size());

        if (const auto* buffer = parent.getBuffer())
            return Value (buffer->size());

        if (parent.isString())
            return Value (parent.toString().length());
    }

    if (auto* object = parent.getDynamicObject())
    {
        // The object's own properties are searched first; getProperty() is virtual and so can
        // answer for names that are not stored there.
        const auto* own = object->getProperties().getVarPointer (member);
        return Value (own != nullptr ? *own : object->getProperty (member));
    }

    // A name that is no constant of the API object isn't refused here, but falls through to the
    // tests below.
    if (const auto* object = parent.getApiObject())
        if (const auto* constant = object->findConstant (member))
            return Value (*constant);

    if (const auto* object = parent.getObjectAs<fixobj::ObjectReference>())
    {
        if (auto* found = object->findMember (member))
            return Value (found->read());

        // A fixed-layout object has a closed set of members, so an unknown name is an error here
        // and not undefined.
        location.raise ("can't find property " + member.toString());
    }

    if (const auto* object = parent.getObjectAs<AssignableDotObject>())
        return Value (object->getDotProperty (member));

    return Value::undefined();
}

// False means that nothing was changed, so the caller can go on to a slower path with the same
// value. A null object is allowed and gives false.
bool DotOperator::storeNumber (juce::DynamicObject* object, const Value& value) const noexcept
{
    if (object == nullptr || ! value.isNumberLike() || ! isPlainObject (*object))
        return false;

    const auto& layout = VarLayout::get();
    auto* slot = object->getProperties().getVarPointer (member);

    // The property must exist, because adding one could move the others. It must also hold a
    // number already, since overwriting a text or an object would release it. The layout is
    // checked before holdsNumber() relies on it.
    if (slot == nullptr || ! layout.isKnown() || ! layout.holdsNumber (*slot))
        return false;

    value.storeInto (*slot);
    return true;
}

void DotOperator::writeProperty (juce::DynamicObject& object, const Value& value) const
{
    // A plain object's property that is there already takes the value where it is.
    if (isPlainObject (object))
        if (auto* slot = object.getProperties().getVarPointer (member))
            return value.storeInto (*slot);

    // Objects with behaviour of their own come here, and so do properties that a plain object
    // doesn't have yet.
    setScriptProperty (object, member, value.toVar());
}

void DotOperator::assignValue (const Scope& scope, const Value& value) const
{
    // A number that replaces a number lets go of nothing, so no code can run that could let go of the object: that needs no
    // reference of its own, nor a copy of the parent where it is kept.
    const auto* kept = keptParent;

    if (kept == nullptr)
        kept = getParent().findLocal (scope);

    if (kept != nullptr && storeNumber (kept->getDynamicObject(), value))
        return;

    if (const auto* variable = getParent().findNamedVariable (scope))
    {
        // If the old value is not a number, replacing it may release something and run code that
        // drops the variable's object, hence the extra reference. A null object fails both tests
        // and leaves the block for the general path.
        if (auto* object = findDynamicObject (*variable); storeNumber (object, value))
            return;
        else if (const juce::DynamicObject::Ptr keptAlive = object)
            return writeProperty (*object, value);
    }

    // Holding the parent in a local keeps it alive through the writes below. The kinds are tried
    // in turn, and a parent that can't be written to is left to the base class.
    const auto parent = getParent().read (scope);

    if (auto* object = parent.getDynamicObject())
        writeProperty (*object, value);
    else if (const auto* fixed = parent.getObjectAs<fixobj::ObjectReference>())
    {
        if (auto* found = fixed->findMember (member))
            found->write (value.toVar());
        else
            location.raise ("Can't find property " + member.toString());
    }
    else if (auto* fixedMember = parent.getObjectAs<fixobj::ObjectReference::MemberReference>())
        fixedMember->write (value.toVar());
    else if (auto* assignable = parent.getObjectAs<AssignableDotObject>())
    {
        // The object itself decides whether it takes the member; a refusal becomes a script error
        // at this expression.
        if (! assignable->assignDotProperty (member, value.toVar()))
            location.raise ("Cannot assign to " + member.toString() + " property");
    }
    else
        Expression::assignValue (scope, value);
}

ArraySubscript::ArraySubscript (SourceLocation place, Expression::Ptr object, Expression::Ptr index)
    : Expression (std::move (place), std::move (object), std::move (index))
{
    learnOperands();
    numbersInRegisters = true;
}

Value::Number ArraySubscript::evaluateNumber (const Scope& scope, OtherValue& other) const
{
    if (const auto* array = borrowKeptArray (scope))
    {
        // The index is read after the array was borrowed. That order holds because
        // borrowKeptArray() gives null if evaluating the index could assign to something.
        const auto index = readIndex (scope);
        // With two elements, index 1 gives the second one, while 2 and -1 give the number form of
        // an empty Value, matching readArrayElement().
        return juce::isPositiveAndBelow (index, array->size()) ? giveVar (array->getReference (index), other) : Value().asNumber();
    }

    return Expression::evaluateNumber (scope, other);
}

// Must run again whenever an operand is replaced, or the kept pointers and the name would still
// describe the old node.
void ArraySubscript::learnOperands()
{
    indexMayAssign = operand (1).mayAssign();
    keptObject = operand (0).getFixedStorage();
    keptIndex = operand (1).getFixedStorage();

    const auto* literal = dynamic_cast<const LiteralValue*> (&operand (1));
    // A text index such as "gain" is made into an identifier once, not at each access. Any other
    // index leaves the name invalid, which getPropertyName() takes as the sign to evaluate it.
    literalName = literal != nullptr && literal->value.isString() ? toIdentifier (literal->value.toString()) : juce::Identifier();
}

juce::Identifier ArraySubscript::getPropertyName (const Scope& scope) const
{
    return literalName.isValid() ? literalName : toIdentifier (operand (1).read (scope).toString());
}

juce::Array<juce::var>* ArraySubscript::readArrayOf (const juce::var& variable) noexcept
{
    // readArray() may be called only after isArray() has agreed. If the layout is unknown, the var
    // is asked through its public interface.
    if (const auto& layout = VarLayout::get(); layout.isKnown())
        return layout.isArray (variable) ? layout.readArray (variable) : nullptr;

    return variable.getArray();
}

Value ArraySubscript::evaluate (const Scope& scope) const
{
    if (const auto* array = borrowKeptArray (scope))
        return readArrayElement (*array, readIndex (scope));

    // The object is borrowed where it is kept unless the index may assign. Otherwise it is
    // evaluated into a temporary that holds it while the index runs.
    const auto* stored = borrowObject (scope);
    return stored != nullptr ? readElement (scope, *stored) : readElement (scope, operand (0).evaluate (scope));
}

void ArraySubscript::assignValue (const Scope& scope, const Value& value) const
{
    // The borrowed array takes the value directly. Arrays as values, indices past the end and
    // negative ones go through writeArrayElement(), which has the checks for them.
    if (auto* array = borrowKeptArray (scope))
    {
        // An element that is there already takes anything but an array, which has its nesting checked, without more ado.
        if (const auto index = readIndex (scope); juce::isPositiveAndBelow (index, array->size()) && value.getArray() == nullptr)
            value.storeInto (array->getReference (index));
        else
            writeArrayElement (*array, index, value);

        return;
    }

    if (const auto* stored = borrowObject (scope))
        writeElement (scope, *stored, value);
    else
        writeElement (scope, operand (0).evaluate (scope), value);
}

Value ArraySubscript::readElement (const Scope& scope, const Value& object) const
{
    if (const auto* array = object.getArray())
        return readArrayElement (scope, *array);

    if (const auto* buffer = object.getBuffer())
    {
        const auto index = operand (1).read (scope).toInt();
        const auto samples = buffer->getSamples();
        // The cast turns a negative index into a huge one, so a single comparison catches both
        // ends. What an index outside the buffer gives is left to getSampleAsVar().
        return (size_t) index < samples.size() ? Value ((double) samples[(size_t) index]) : Value (buffer->getSampleAsVar (index));
    }

    if (const auto* assignable = object.getObjectAs<AssignableObject>())
        return Value (assignable->getAssignedValue (assignable->toIndex (operand (1).read (scope).toVar())));

    if (const auto* dynamicObject = object.getDynamicObject())
        return Value (dynamicObject->getProperty (getPropertyName (scope)));

    return Value::undefined();
}

void ArraySubscript::writeElement (const Scope& scope, const Value& object, const Value& value) const
{
    if (auto* array = object.getArray())
        writeArrayElement (*array, readIndex (scope), value);
    else if (auto* buffer = object.getBuffer())
        buffer->setSample (operand (1).read (scope).toInt(), (float) value.toDouble());
    else if (auto* assignable = object.getObjectAs<AssignableObject>())
    {
        // `object` may refer to the very place where it is kept. This copy holds on to it until
        // assign() has returned, whatever that call runs.
        const auto keptAlive = object;
        assignable->assign (assignable->toIndex (operand (1).read (scope).toVar()), value.toVar());
    }
    else if (auto* dynamicObject = object.getDynamicObject())
        setScriptProperty (*dynamicObject, getPropertyName (scope), value.toVar());
    else
        Expression::assignValue (scope, value);
}

void ArraySubscript::writeArrayElement (juce::Array<juce::var>& array, int index, const Value& value)
{
    if (index < 0)
        return;

    // Checked before the array grows, so a refused value leaves its size as it was.
    if (value.getArray() != nullptr)
        checkArrayNesting (value.toVar());

    if (index >= array.size())
    {
        // The sum is made in 64 bits, as the highest int plus one would overflow, and the limit is
        // checked before the int arithmetic below. For a size of 2 and index 5, four undefined
        // elements are appended, and the value then replaces the last of them.
        checkArraySize ((juce::int64) index + 1);
        array.insertMultiple (-1, juce::var::undefined(), index + 1 - array.size());
    }

    value.storeInto (array.getReference (index));
}

void ObjectDeclaration::addProperty (const juce::Identifier& name, Expression::Ptr value)
{
    // The child and its name are added together, so names[i] always belongs to operand (i);
    // evaluate() pairs them by that index.
    addChild (std::move (value));
    names.push_back (name);
}

Value ObjectDeclaration::evaluate (const Scope& scope) const
{
    // Each evaluation makes a new object. The pointer owns it while the operands run, so it is
    // freed if one of them raises an error.
    const juce::DynamicObject::Ptr object = new PlainObject;

    for (int i = 0; i < getNumChildren(); ++i)
        setScriptProperty (object->getProperties(), names[(size_t) i], operand (i).read (scope).toVar());

    return Value (juce::var (object.get()));
}

Value ArrayDeclaration::evaluate (const Scope& scope) const
{
    juce::Array<juce::var> elements;
    elements.ensureStorageAllocated (getNumChildren());

    for (int i = 0; i < getNumChildren(); ++i)
    {
        elements.add (operand (i).read (scope).toVar());
        // Elements are added in order, so the one just added is at i. Checking it at once stops
        // the work at the first value that is nested too deeply.
        checkArrayNesting (elements.getReference (i));
    }

    return Value (juce::var (std::move (elements)));
}
} // namespace vexa::script
