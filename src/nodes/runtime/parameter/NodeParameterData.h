#pragma once

#include "nodes/runtime/parameter/NodeParameterInfo.h"

namespace nodalis
{
/** A node's setter, bound to the node. It takes the value itself, never a normalised one. Unbound, it does nothing. */
struct ParameterCallback
{
    template <auto setter, typename Node>
    static ParameterCallback bind (Node* node) noexcept
    {
        return { node, [] (void* target, double value) { std::invoke (setter, *static_cast<Node*> (target), value); } };
    }

    void operator() (double value) const
    {
        if (object != nullptr && function != nullptr)
            function (object, value);
    }

    void* object = nullptr;
    void (*function) (void*, double) = nullptr;
};

/** A parameter of one node object. */
struct NodeParameterData : NodeParameterInfo
{
    using NodeParameterInfo::NodeParameterInfo;

    ParameterCallback callback;
    juce::StringArray valueNames;
};

/** What a node's createParameters() fills, one row for each parameter. */
class NodeParameterDataList
{
public:
    struct Row
    {
        const char* name = "";
        double min = 0.0, max = 1.0, step = 0.0;
        std::optional<double> centre {}; ///< The value at the middle of the travel.
        double defaultValue = 0.0;
        juce::StringArray valueNames {}; ///< With two or more, the value is an index into these, whatever the range says.
    };

    /** Appends a parameter with the next index. */
    template <auto setter, typename Node>
    void add (Node* node, const Row& row)
    {
        add (row, ParameterCallback::bind<setter> (node));
    }

    void add (const Row&, ParameterCallback);

    /** Appends a parameter that has its index already. */
    void add (NodeParameterData parameter) { parameters.push_back (std::move (parameter)); }

    /** By index, and then by name. */
    void sort();

    /** Calls every setter with its default value. */
    void applyDefaults() const;

    int size() const noexcept { return (int) parameters.size(); }
    const NodeParameterData& operator[] (int position) const noexcept { return parameters[(size_t) position]; }
    auto begin() const noexcept { return parameters.begin(); }
    auto end() const noexcept { return parameters.end(); }

private:
    std::vector<NodeParameterData> parameters;
};
} // namespace nodalis
