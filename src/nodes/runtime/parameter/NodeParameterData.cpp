/*
 * Turns the rows a node describes into indexed parameters with ranges and setters, which can then
 * be put in order and sent their defaults.
 */
#include "nodes/runtime/parameter/NodeParameterData.h"

namespace nodalis
{
void NodeParameterDataList::add (const Row& row, ParameterCallback callback)
{
    ParameterRange range { .start = row.min, .end = row.max, .interval = row.step };

    // Two or more names override the row's numbers: three names give 0 to 2 in steps of 1, and the
    // centre is ignored. A single name leaves the row's range in force.
    if (row.valueNames.size() > 1)
        range = { .end = row.valueNames.size() - 1.0, .interval = 1.0 };
    else if (row.centre.has_value())
        range.skewAroundCentre (*row.centre);

    NodeParameterData parameter (row.name, range);
    parameter.index = size();
    parameter.defaultValue = (float) row.defaultValue;
    parameter.callback = callback;
    parameter.valueNames = row.valueNames;
    add (std::move (parameter));
}

void NodeParameterDataList::sort()
{
    std::stable_sort (parameters.begin(), parameters.end(),
                      [] (const auto& a, const auto& b) { return a.index != b.index ? a.index < b.index : a.getName() < b.getName(); });
}

void NodeParameterDataList::applyDefaults() const
{
    for (const auto& parameter : parameters)
        parameter.callback (parameter.defaultValue);
}
} // namespace nodalis
