#pragma once

#include "base/debug/DebugableObjectBase.h"
#include "scripting/language/objects/ApiBinding.h"

namespace vexa
{
/** A native object whose methods and constants a script reaches by name: a global namespace, or a value.

    The tables are filled before a script sees the object, and are then read from any thread without a lock.
    A method stops the script by throwing a String.

    @code
    addMethod<&Timer::start> ("startTimer");                             // a member function
    addMethod<&loadFile> ("loadFile");                                   // a free function, which may take the object first
    addMethod ("isIdle", [] (Timer& t) { return ! t.isRunning(); });     // a lambda without captures, likewise
    @endcode

    A parameter may be a var, String, Identifier, bool, number or enum. A method without a result gives undefined,
    and so does a null object.
*/
class ApiClass : public juce::ReferenceCountedObject, public DebugableObjectBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ApiClass>;
    using Wrapper = juce::var (*) (ApiClass&, const juce::var* arguments);

    static constexpr int maxArguments = 5;

    /** A pure method's result depends on its arguments alone, so a call with constant arguments is a constant. */
    enum class Purity
    {
        Impure,
        Pure
    };

    struct Method
    {
        juce::Identifier name;
        int numArguments;
        Wrapper wrapper;
        Purity purity;
    };

    /** A method is known by its name and its number of arguments. Of two that agree in both, the first holds. */
    template <auto function>
    void addMethod (const juce::Identifier& name, Purity purity = Purity::Impure)
    {
        bind<binding::Forwarder<function>, decltype (binding::signatureOf (function))> (name, purity);
    }

    template <std::default_initializable Lambda>
    void addMethod (const juce::Identifier& name, [[maybe_unused]] Lambda lambda, Purity purity = Purity::Impure)
    {
        bind<Lambda, decltype (binding::signatureOf (+lambda))> (name, purity);
    }

    /** The methods of that name, by ascending number of arguments. */
    std::span<const Method> findMethods (const juce::Identifier& name) const noexcept;

    /** These throw a String if there is no method of that name and number of arguments. */
    const Method& getMethod (const juce::Identifier& name, int numArguments) const;
    juce::var callMethod (const juce::Identifier& name, std::span<const juce::var> arguments);

    void addConstant (const juce::Identifier& name, const juce::var& value);
    const juce::var* findConstant (const juce::Identifier& name) const noexcept { return constants.getVarPointer (name); }

    /** -1 if there is none. */
    int getConstantIndex (const juce::Identifier& name) const noexcept { return constants.indexOf (name); }
    juce::Identifier getConstantName (int index) const noexcept;

    /** Notes, weakly, a function that a script has given to this object. */
    void addDebugChild (const juce::var&);
    juce::Array<juce::var> getDebugChildren() const;

    /** Told of each call that a script makes on this object as a value, once wantsCallLocations is set.
        Returns whether the object noted the call. */
    virtual bool recordCallLocation (const juce::Identifier& /*method*/, const Location&) { return false; }
    bool wantsCallLocations = false;

    juce::String describeName() const override { return getObjectName().toString(); }
    bool showsInWatchTable() const override { return false; }
    int getChildCount() const override { return constants.size(); }
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;
    void listMethodNames (juce::Array<juce::Identifier>&) const override;
    void listConstantNames (juce::Array<juce::Identifier>&) const override;
    juce::var getConstantAt (int index) const override;

private:
    template <typename Callable, typename Signature>
    void bind (const juce::Identifier& name, Purity purity)
    {
        static_assert (Signature::numArguments <= maxArguments);
        insertMethod ({ name, Signature::numArguments, &Signature::template wrapper<Callable>, purity });
    }

    void insertMethod (Method);

    std::vector<Method> methods;
    juce::NamedValueSet constants;

    juce::CriticalSection debugChildLock;
    std::vector<juce::WeakReference<DebugableObjectBase>> debugChildren;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ApiClass)
};
} // namespace vexa
