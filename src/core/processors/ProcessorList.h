#pragma once

#include "core/processors/Processor.h"

#include <algorithm>
#include <vector>

namespace vexa
{
/** The modules that a chain owns, in order. The caller holds whatever locks are needed. */
template <typename Module>
class ProcessorList
{
public:
    /** Takes the processor over if it is a Module; otherwise it is deleted and the result is null. */
    static std::unique_ptr<Module> cast (std::unique_ptr<Processor> processor)
    {
        if (dynamic_cast<Module*> (processor.get()) == nullptr)
            return nullptr;

        return std::unique_ptr<Module> (dynamic_cast<Module*> (processor.release()));
    }

    /** A sibling that isn't in the list stands for its end. */
    void insert (std::unique_ptr<Module> module, const Processor* sibling) { modules.insert (indexOf (sibling), module.release()); }

    std::unique_ptr<Module> release (const Processor* processor)
    {
        return std::unique_ptr<Module> (modules.removeAndReturn (indexOf (processor)));
    }

    /** Does nothing unless both indexes are in range. */
    void swap (int first, int second) noexcept { modules.swap (first, second); }

    int indexOf (const Processor* processor) const noexcept
    {
        const auto found = std::find (begin(), end(), processor);
        return found == end() ? -1 : (int) (found - begin());
    }

    bool contains (const Processor* processor) const noexcept { return indexOf (processor) >= 0; }
    int size() const noexcept { return modules.size(); }

    /** Null for an index out of range. */
    Module* operator[] (int index) const noexcept { return modules[index]; }
    Module* const* begin() const noexcept { return modules.begin(); }
    Module* const* end() const noexcept { return modules.end(); }

private:
    juce::OwnedArray<Module> modules;
};
} // namespace vexa
