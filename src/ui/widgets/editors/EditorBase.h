#pragma once

#include "data/ComplexDataUIBase.h"
#include "ui/widgets/ComponentTree.h"

namespace vexa
{
/** What every editor and display of complex data has in common. Message thread.

    List it before juce::Component among the bases, so that a look-and-feel which it owns outlives the component.
*/
class ComplexDataUIBase::EditorBase
{
public:
    virtual ~EditorBase() = default;

    /** Leaves the previous object and shows this one, if it is of the editor's kind. */
    virtual void setEditedObject (ComplexDataUIBase*) = 0;

    /** The look-and-feel that the editor's drawing methods come from. It becomes the component's too. */
    virtual void setEditorLookAndFeel (juce::LookAndFeel* laf, bool takeOwnership)
    {
        editorLookAndFeel = laf;

        if (auto* component = dynamic_cast<juce::Component*> (this))
            component->setLookAndFeel (laf);

        if (takeOwnership && laf != ownedLookAndFeel.get())
            ownedLookAndFeel.reset (laf);
    }

    /** Back to the look that the editor owns, if any. */
    void restoreOwnLookAndFeel() { setEditorLookAndFeel (ownedLookAndFeel.get(), false); }

    template <typename Methods>
    Methods* getEditorLookAndFeel() const
    {
        return dynamic_cast<Methods*> (editorLookAndFeel.get());
    }

protected:
    /** Falls back on the interface's own defaults. */
    template <typename Methods>
    Methods& getDrawingMethods() const
    {
        static Methods defaults;
        auto* methods = getEditorLookAndFeel<Methods>();
        return methods != nullptr ? *methods : defaults;
    }

private:
    std::unique_ptr<juce::LookAndFeel> ownedLookAndFeel;
    juce::WeakReference<juce::LookAndFeel> editorLookAndFeel;
};
} // namespace vexa
