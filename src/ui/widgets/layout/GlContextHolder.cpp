#include "ui/widgets/layout/GlContextHolder.h"

namespace vexa
{
/** Notes on the message thread where a client is, so that the OpenGL thread need not ask the component. */
class GlContextHolder::Client final : public juce::ComponentMovementWatcher
{
public:
    Client (GlContextHolder& holder, juce::Component& watched)
        : ComponentMovementWatcher (&watched), component (watched), renderer (dynamic_cast<juce::OpenGLRenderer&> (watched)), owner (holder)
    {
        update();
    }

    // These hear of the ancestors as well.
    void componentMovedOrResized (juce::Component&, bool, bool) override { update(); }
    void componentVisibilityChanged (juce::Component&) override { update(); }

    void componentParentHierarchyChanged (juce::Component& changed) override
    {
        ComponentMovementWatcher::componentParentHierarchyChanged (changed);
        update();
    }

    void componentBeingDeleted (juce::Component& deleted) override
    {
        ComponentMovementWatcher::componentBeingDeleted (deleted);

        // The renderer part of it is gone by now, so it cannot be closed any more.
        if (&deleted == &component)
            owner.removeClient (component);
    }

    juce::Component& component;
    juce::OpenGLRenderer& renderer;
    juce::Rectangle<double> area; ///< From the window's bottom left corner, as OpenGL counts.
    bool visible = false, running = false;

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentVisibilityChanged() override {}
    void componentPeerChanged() override {}

    void update()
    {
        const juce::ScopedLock guard (owner.renderLock);
        visible = owner.topLevel.isParentOf (&component) && isVisibleUpTo (owner.topLevel);

        const auto inWindow = owner.topLevel.getLocalArea (&component, component.getLocalBounds());
        area = inWindow.withY (owner.topLevel.getHeight() - inWindow.getBottom()).toDouble();
    }

    /** A hidden parent hides the component, whatever its own flag says. */
    bool isVisibleUpTo (const juce::Component& top) const
    {
        for (auto* c = &component; c != &top; c = c->getParentComponent())
            if (! c->isVisible())
                return false;

        return true;
    }

    GlContextHolder& owner;
};

GlContextHolder::GlContextHolder (juce::Component& topLevelComponent) : topLevel (topLevelComponent)
{
    context.setRenderer (this);
    context.setContinuousRepainting (true);
    context.setComponentPaintingEnabled (true);
    context.attachTo (topLevel);
}

GlContextHolder::~GlContextHolder() { detach(); }

void GlContextHolder::registerOpenGlRenderer (juce::Component& component)
{
    const juce::ScopedLock guard (renderLock);

    if (std::none_of (clients.begin(), clients.end(), [&] (const auto& client) { return &client->component == &component; }))
        clients.push_back (std::make_unique<Client> (*this, component));
}

bool GlContextHolder::removeClient (juce::Component& component)
{
    const juce::ScopedLock guard (renderLock);
    const auto found = std::find_if (clients.begin(), clients.end(), [&] (const auto& client) { return &client->component == &component; });

    if (found == clients.end())
        return false;

    const auto wasRunning = (*found)->running;
    clients.erase (found);
    return wasRunning;
}

void GlContextHolder::unregisterOpenGlRenderer (juce::Component& component)
{
    // A client that has started holds things of the context, which only the OpenGL thread can free. The render pass that would
    // wait for the message thread gives way to a job, so this does not stall.
    if (removeClient (component) && context.isAttached())
    {
        auto& renderer = dynamic_cast<juce::OpenGLRenderer&> (component);
        context.executeOnGLThread ([&renderer] (juce::OpenGLContext&) { renderer.openGLContextClosing(); }, true);
    }
}

void GlContextHolder::renderOpenGL()
{
    juce::OpenGLHelpers::clear (juce::Colours::black);

    // The clients are called with the lock held, so that none can be removed, and its component freed, while it renders.
    const juce::ScopedLock guard (renderLock);

    for (const auto& client : clients)
    {
        const auto wasRunning = std::exchange (client->running, client->visible);

        if (wasRunning && client->visible)
        {
            const auto viewport = (client->area * context.getRenderingScale()).getSmallestIntegerContainer();
            juce::gl::glViewport (viewport.getX(), viewport.getY(), viewport.getWidth(), viewport.getHeight());

            // The frame is cleared once, above: glClear ignores the viewport, and would wipe the clients before this one.
            client->renderer.renderOpenGL();
        }
        else if (wasRunning)
        {
            client->renderer.openGLContextClosing();
        }
        else if (client->visible)
        {
            client->renderer.newOpenGLContextCreated();
        }
    }
}

void GlContextHolder::openGLContextClosing()
{
    const juce::ScopedLock guard (renderLock);

    for (const auto& client : clients)
        if (std::exchange (client->running, false))
            client->renderer.openGLContextClosing();
}

void TopLevelWindowWithOptionalOpenGL::setEnableOpenGL (juce::Component& topLevel)
{
    // A component takes one context at a time.
    contextHolder.reset();
    contextHolder = std::make_unique<GlContextHolder> (topLevel);
}

void TopLevelWindowWithOptionalOpenGL::detachOpenGl()
{
    if (contextHolder != nullptr)
        contextHolder->detach();
}
} // namespace vexa
