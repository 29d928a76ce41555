#pragma once

namespace vexa
{
class Processor;

/** Mixed into a module that drives attributes of other modules. A slider does not let the user drag such an attribute. */
class AttributeModulationSource
{
public:
    virtual ~AttributeModulationSource() = default;

    /** Message thread. */
    virtual bool isModulatingAttribute (const Processor* target, int attributeIndex) const = 0;
};
} // namespace vexa
