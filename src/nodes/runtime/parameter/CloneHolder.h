#pragma once

#include "nodes/runtime/containers/CloneManager.h"
#include "nodes/runtime/parameter/DynamicParameter.h"

#include <array>
#include <functional>

namespace nodalis::parameter
{
/** The output of a control node that sends each clone of a clone container a value of its own. The user connects it
    to a parameter of the first clone; the holder finds the parameter at the same place in every clone and keeps one
    target for each, rebuilt whenever the clones change.

    Values go out on any thread, the audio thread included; connecting and rebuilding belong to the thread that
    edits the network.
*/
class clone_holder : public dynamic_base_holder, private wrap::clone_manager::Listener
{
public:
    /** The largest clone count that values are kept for. */
    static constexpr int maxNumClones = 128;

    clone_holder();
    ~clone_holder() override;

    using dynamic_base_holder::setParameter;

    /** Connects to a target of the first clone of the clone container that holds the target's node, or disconnects
        with null. A target node in no clone container records "Can't connect clone source to uncloned node" and ends
        disconnected. The node hears the container's clone count at once.
    */
    void setParameter (NodeContext* targetNode, dynamic_base::Ptr newTarget) override;

    /** Makes one target for each clone anew, and sends each the last value it was sent. */
    void rebuildCloneTargets (wrap::clone_manager&);

    /** Keeps the value as the clone's last and sends it to the clone's target, if it has one; with scaled the value is
        moved from 0 to 1 into the target's range. Any thread; skipped while the targets are being replaced.
    */
    void callEachClone (int cloneIndex, double value, bool scaled) noexcept;

    int getNumCloneTargets() const;

    /** The node's own handling of a new clone count. Set by whoever makes the node, before it is connected. */
    std::function<void (int)> onNumClonesChanged;

private:
    void numClonesChanged (int newNumClones) override;
    void disconnectFromCloneParent();

    std::vector<dynamic_base::Ptr> cloneTargets;
    std::array<std::atomic<double>, maxNumClones> lastValues {};
    std::atomic<int> numLastValues { 0 };
    std::atomic<bool> normalisedInput { false };
    juce::WeakReference<wrap::clone_manager> cloneParent;

    JUCE_DECLARE_WEAK_REFERENCEABLE (clone_holder)
};
} // namespace nodalis::parameter
