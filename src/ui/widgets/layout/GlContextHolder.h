#pragma once

#include <juce_opengl/juce_opengl.h>

namespace vexa
{
/** Paints a window through OpenGL, and shares the context with components inside it that render for themselves.

    Such a client is started once it and all its parents are visible in the window, rendered into its own area on every frame, and closed
   when it is hidden or the context goes. Those calls come on the OpenGL thread; the holder's own functions are for the message thread.
*/
class GlContextHolder final : private juce::OpenGLRenderer
{
public:
    explicit GlContextHolder (juce::Component& topLevelComponent);
    ~GlContextHolder() override;

    void detach() { context.detach(); }

    /** The component must be a juce::OpenGLRenderer. */
    void registerOpenGlRenderer (juce::Component&);

    /** Closes the client on the OpenGL thread if it was started, and waits for that, so a client calls it at the start of its
        destructor. One that is deleted without it is only forgotten.
    */
    void unregisterOpenGlRenderer (juce::Component&);

    juce::OpenGLContext& getContext() noexcept { return context; }

private:
    class Client;

    /** True if the client had been started. */
    bool removeClient (juce::Component&);

    void newOpenGLContextCreated() override {}
    void renderOpenGL() override;
    void openGLContextClosing() override;

    juce::Component& topLevel;
    juce::CriticalSection renderLock; // guards the clients
    std::vector<std::unique_ptr<Client>> clients;
    juce::OpenGLContext context;
};

/** Mixed into a window that may be painted through OpenGL. It calls detachOpenGl() at the start of its destructor. */
class TopLevelWindowWithOptionalOpenGL
{
public:
    virtual ~TopLevelWindowWithOptionalOpenGL() = default;

    /** The nearest such window above the component. */
    static TopLevelWindowWithOptionalOpenGL* findRoot (juce::Component* component)
    {
        return component->findParentComponentOfClass<TopLevelWindowWithOptionalOpenGL>();
    }

    void setEnableOpenGL (juce::Component& topLevel);
    void detachOpenGl();

    /** Null while OpenGL is off. */
    GlContextHolder* getContextHolder() const noexcept { return contextHolder.get(); }

private:
    std::unique_ptr<GlContextHolder> contextHolder;
};
} // namespace vexa
