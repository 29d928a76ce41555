#pragma once

#include "base/containers/WeakListenerList.h"
#include "ui/controls/drawing/NoiseMapManager.h"
#include "ui/widgets/images/ImageEffects.h"
#include "ui/widgets/images/PostActionRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A script does not draw: it records actions on its own thread, which the message thread replays whenever it paints. */
namespace vexa::DrawActions
{
/** One recorded step. Once it has been flushed, only the message thread calls it. */
class ActionBase : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ActionBase>;

    virtual juce::Identifier getName() const = 0;

    /** The context is in the component's coordinates. */
    virtual void perform (juce::Graphics&) = 0;

    /** Whether the action works on pixels, and so needs the context to draw into an image that it knows. */
    virtual bool wantsCachedImage() const { return false; }

    /** Whether that image is to hold all that has been drawn so far, the component's parent included, instead of nothing. */
    virtual bool wantsToDrawOnParent() const { return false; }

    virtual void setCachedImage (const juce::Image& imageOfAction, const juce::Image& imageOfComponent);
    virtual void setScaleFactor (float pixelsPerUnit) { scaleFactor = pixelsPerUnit; }

protected:
    juce::Image actionImage, mainImage;
    float scaleFactor = 1.0f;
};

/** An effect on the pixels of a layer. */
class PostActionBase : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PostActionBase>;

    /** The scale factor is the layer's pixels for each of the component's units. */
    virtual void apply (PostActionRenderer&, float scaleFactor) = 0;
    virtual bool needsPathStack() const { return false; }
};

/** Actions that are drawn together, and the effects that then run over them. */
class ActionLayer : public ActionBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ActionLayer>;

    explicit ActionLayer (bool shouldDrawOnParent) : drawOnParent (shouldDrawOnParent) {}

    void addDrawAction (ActionBase::Ptr action) { actions.push_back (std::move (action)); }
    void addPostAction (PostActionBase::Ptr action) { postActions.push_back (std::move (action)); }

    juce::Identifier getName() const override { return "layer"; }
    void perform (juce::Graphics&) override;
    bool wantsCachedImage() const override;
    bool wantsToDrawOnParent() const override { return drawOnParent; }
    void setCachedImage (const juce::Image&, const juce::Image&) override;
    void setScaleFactor (float) override;

private:
    const bool drawOnParent;
    std::vector<ActionBase::Ptr> actions;
    std::vector<PostActionBase::Ptr> postActions;
    PostActionRenderer::ScratchStack scratch;
};

/** A layer that is blended onto what lies beneath it. */
class BlendingLayer final : public ActionLayer
{
public:
    BlendingLayer (ImageEffects::BlendMode blendMode, float layerOpacity) : ActionLayer (true), mode (blendMode), opacity (layerOpacity) {}

    juce::Identifier getName() const override { return "blendLayer"; }
    void perform (juce::Graphics&) override;
    bool wantsCachedImage() const override { return true; }

private:
    const ImageEffects::BlendMode mode;
    const float opacity;
};

/** Draws an image placed within an area. */
class DrawImageWithin final : public ActionBase
{
public:
    DrawImageWithin (juce::Image imageToDraw, juce::Rectangle<float> target,
                     juce::RectanglePlacement how = juce::RectanglePlacement::centred)
        : image (std::move (imageToDraw)), area (target), placement (how)
    {
    }

    juce::Identifier getName() const override { return "drawImageWithin"; }
    void perform (juce::Graphics&) override;

private:
    const juce::Image image;
    const juce::Rectangle<float> area;
    const juce::RectanglePlacement placement;
};

//==============================================================================
/** Collects the actions of one run of a paint routine, and publishes them all at once. One thread records at a time. */
class Handler : private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Called on the message thread. */
        virtual void newPaintActionsAvailable() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** The actions last flushed, for one replay on the message thread. The handler may be null. */
    class Iterator
    {
    public:
        explicit Iterator (Handler*);

        /** Null at the end. */
        ActionBase::Ptr getNextAction();

        /** Replays the remaining actions, through an image at the screen's resolution if one of them works on pixels. */
        void render (juce::Graphics&, juce::Component&);

    private:
        juce::Image createMainImage (juce::Component&, float scale);
        void renderInto (juce::Image& mainImage, float scale);

        Handler* const handler;
        std::vector<ActionBase::Ptr> actions;
        size_t position = 0;
    };

    Handler() = default;
    ~Handler() override { cancelPendingUpdate(); }

    /** Drops what has been recorded since the last flush. */
    void beginDrawing();

    /** It goes into the innermost open layer, if there is one. */
    void addDrawAction (ActionBase::Ptr);

    void beginLayer (bool drawOnParent) { openLayer (new ActionLayer (drawOnParent)); }

    /** False for a name that is not among ImageEffects::getBlendModeNames(). */
    bool beginBlendLayer (const juce::String& blendMode, float opacity);
    void endLayer();

    /** Null if none is open. */
    ActionLayer* getCurrentLayer() const noexcept { return layerStack.empty() ? nullptr : layerStack.back().get(); }

    /** Closes all layers, and makes the recording the one that is painted. */
    void flush();

    void addDrawActionListener (Listener* listener) { listeners.add (listener); }
    void removeDrawActionListener (Listener* listener) { listeners.remove (listener); }

    /** The screen's pixels for each of the component's units, at the last replay. Any thread. */
    float getScaleFactor() const noexcept { return scaleFactor; }

    /** Where the last replay's component lay in its window, in pixels. Message thread. */
    juce::Rectangle<int> getAreaInWindow() const noexcept { return areaInWindow; }

    /** An area of the component in the window's pixels, counted from the bottom as OpenGL does. Message thread. */
    juce::Rectangle<int> getShaderArea (juce::Rectangle<int>) const;

    NoiseMapManager& getNoiseMapManager() const noexcept { return *noiseMaps; }

private:
    void openLayer (ActionLayer::Ptr);
    void handleAsyncUpdate() override;

    std::vector<ActionBase::Ptr> nextActions;
    std::vector<ActionLayer::Ptr> layerStack;

    juce::SpinLock paintedLock;
    std::vector<ActionBase::Ptr> paintedActions;

    bool isTakingParentSnapshot = false;
    juce::Rectangle<int> areaInWindow, windowBounds;
    std::atomic<float> scaleFactor { 1.0f };

    juce::SharedResourcePointer<NoiseMapManager> noiseMaps;
    WeakListenerList<Listener> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Handler)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Handler)
};
} // namespace vexa::DrawActions
