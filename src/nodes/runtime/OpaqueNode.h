#pragma once

#include "nodes/runtime/VexaDspBase.h"

namespace nodalis
{
/** Holds one node of any type, and calls it without knowing which. See VexaDspBase for what the calls mean.

    It has no lock: its owner keeps creation and destruction apart from all other calls. While empty it does nothing.
*/
class OpaqueNode
{
public:
    OpaqueNode() = default;
    ~OpaqueNode() { callDestructor(); }

    /** Destroys the node that it holds, and makes a new one. A small one lives inside the holder. */
    template <std::derived_from<VexaDspBase> Node>
    Node& create()
    {
        callDestructor();

        Node* node = nullptr;

        if constexpr (fitsInline<Node>)
            node = new (inlineBuffer) Node();
        else
            node = new Node();

        object = node;
        callbacks = &callbacksOf<Node>;
        traits = Node::traits;

        node->createParameters (parameters);
        parameters.sort();
        return *node;
    }

    /** Leaves it empty. */
    void callDestructor() noexcept;

    bool isEmpty() const noexcept { return object == &nothing; }
    const NodeTraits& getTraits() const noexcept { return traits; }

    /** In order of index. Values reach the node through these. */
    const NodeParameterDataList& getParameters() const noexcept { return parameters; }

    /** For a node whose parameters are known only after it was made: replaces the list, sorted by index and name. */
    void setParameters (NodeParameterDataList newParameters)
    {
        parameters = std::move (newParameters);
        parameters.sort();
    }

    /** For a factory that knows the node's data slots better than its type does, as a library that made it does. */
    void setNumDataObjects (const NodeTraits::DataSlots& slots) noexcept { traits.numDataObjects = slots; }

    /** Prepares and then resets. An Error from the node passes through. */
    void prepare (const PrepareSpecs&);

    void initialise (NodeContext& context) { callbacks->initialise (object, context); }
    void setExternalData (const plyx::ExternalData& data, int slotIndex) { callbacks->setExternalData (object, data, slotIndex); }
    void connectToRuntimeTarget (bool connect, const vexa::runtime_target::connection& c) { callbacks->connect (object, connect, c); }
    void setNonRealtime (bool isNonRealtime) noexcept { callbacks->setNonRealtime (object, isNonRealtime); }
    void reset() noexcept { callbacks->reset (object); }
    void process (const ProcessDataDyn& block) noexcept { callbacks->process (object, block); }
    void processFrame (Frame frame) noexcept { callbacks->processFrame (object, frame); }
    void handleVexaEvent (vexa::VexaEvent& event) noexcept { callbacks->handleVexaEvent (object, event); }
    bool handleModulation (double& value) noexcept { return callbacks->handleModulation (object, value); }
    int getTailLengthSamples() const noexcept { return callbacks->getTailLengthSamples (object); }
    parameter::dynamic_base_holder* getParameterHolder() noexcept { return callbacks->getParameterHolder (object); }

    /** The node itself, for an editor that shows what is inside it. Null while empty. */
    void* getObjectPtr() const noexcept { return isEmpty() ? nullptr : object; }

    /** Set by a factory that could also have made a polyphonic form. */
    bool canBePolyphonic = false;

private:
    struct Callbacks
    {
        void (*destruct) (void*);
        void (*initialise) (void*, NodeContext&);
        void (*prepare) (void*, const PrepareSpecs&);
        void (*setExternalData) (void*, const plyx::ExternalData&, int);
        void (*connect) (void*, bool, const vexa::runtime_target::connection&);
        void (*setNonRealtime) (void*, bool);
        void (*reset) (void*);
        void (*process) (void*, const ProcessDataDyn&);
        void (*processFrame) (void*, Frame);
        void (*handleVexaEvent) (void*, vexa::VexaEvent&);
        bool (*handleModulation) (void*, double&);
        int (*getTailLengthSamples) (void*);
        parameter::dynamic_base_holder* (*getParameterHolder) (void*);
    };

    static constexpr size_t inlineSize = 128, inlineAlignment = 16;

    template <typename Node>
    static constexpr bool fitsInline = sizeof (Node) <= inlineSize && alignof (Node) <= inlineAlignment;

    template <typename Node>
    static void destruct (void* node)
    {
        if constexpr (fitsInline<Node>)
            std::destroy_at (static_cast<Node*> (node));
        else
            delete static_cast<Node*> (node);
    }

    /** The arguments and the result are deduced from the slot that it is stored in. */
    template <typename Node, auto member, typename Result, typename... Arguments>
    static Result call (void* node, Arguments... arguments)
    {
        return (static_cast<Node*> (node)->*member) (arguments...);
    }

    template <typename Node>
    static constexpr Callbacks callbacksOf { destruct<Node>,
                                             call<Node, &Node::initialise>,
                                             call<Node, &Node::prepare>,
                                             call<Node, &Node::setExternalData>,
                                             call<Node, &Node::connectToRuntimeTarget>,
                                             call<Node, &Node::setNonRealtime>,
                                             call<Node, &Node::reset>,
                                             call<Node, &Node::process>,
                                             call<Node, &Node::processFrame>,
                                             call<Node, &Node::handleVexaEvent>,
                                             call<Node, &Node::handleModulation>,
                                             call<Node, &Node::getTailLengthSamples>,
                                             call<Node, &Node::getParameterHolder> };

    VexaDspBase nothing;
    void* object = &nothing;
    const Callbacks* callbacks = &callbacksOf<VexaDspBase>;
    NodeTraits traits;
    NodeParameterDataList parameters;
    alignas (inlineAlignment) std::byte inlineBuffer[inlineSize] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpaqueNode)
};
} // namespace nodalis
