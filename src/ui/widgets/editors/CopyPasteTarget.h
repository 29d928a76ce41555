#pragma once

#include "ui/style/Palette.h"
#include "ui/widgets/ComponentTree.h"

namespace vexa
{
/** Mixed into a component whose content can go through the clipboard. */
class CopyPasteTarget
{
public:
    /** Mixed into a window that routes the copy and paste keys. Without one around it, a target is never selected. */
    struct Handler
    {
        virtual ~Handler() = default;
        juce::WeakReference<CopyPasteTarget> currentTarget;
    };

    virtual ~CopyPasteTarget() = default;

    virtual juce::String getObjectTypeName() = 0;
    virtual void copyAction() = 0;
    virtual void pasteAction() = 0;

    void grabCopyAndPasteFocus()
    {
        if (auto* handler = findHandler())
            for (auto* target : { std::exchange (handler->currentTarget, this).get(), this })
                if (auto* component = dynamic_cast<juce::Component*> (target))
                    component->repaint();
    }

    /** Frames the component while it is selected. */
    void paintOutline (juce::Graphics& g)
    {
        if (auto* handler = findHandler(); handler != nullptr && handler->currentTarget == this)
        {
            g.setColour (palette::accent.withAlpha ((juce::uint8) 0x4c));
            g.drawRect (dynamic_cast<juce::Component&> (*this).getLocalBounds());
        }
    }

private:
    Handler* findHandler() { return findEnclosing<Handler> (dynamic_cast<juce::Component*> (this)); }

    JUCE_DECLARE_WEAK_REFERENCEABLE (CopyPasteTarget)
};
} // namespace vexa
