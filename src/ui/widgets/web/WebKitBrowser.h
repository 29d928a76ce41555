/*
 * Loads WebKitGTK at run time and shows its view inside a JUCE component. Library resolves the
 * functions once for the process, and Browser reaches GTK through that table. Files are asked for
 * under a scheme of their own, and serveRequest() gets them from the PlatformWebView that is
 * stored on the asking view. Messages from the page reach receiveMessage(), which posts them on to
 * handleCall(). A timer keeps GTK's events moving, so everything here belongs on the message
 * thread.
 */
#pragma once

// Part of PlatformWebView.cpp. The library's headers give only the types of its functions: nothing links against it.

#include <juce_gui_extra/juce_gui_extra.h>

#include <dlfcn.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// From <gtk/gtkx.h>, which would bring the macros of X11 with it.
struct _GtkPlug;
// Declared for decltype alone; the addresses come from dlsym().
extern "C" GtkWidget* gtk_plug_new (unsigned long socket);
extern "C" unsigned long gtk_plug_get_id (_GtkPlug*);

namespace vexa::webkit
{
// clang-format off
#define VEXA_WEBKIT_FUNCTIONS(X) \
    X (g_bytes_new) X (g_bytes_unref) X (g_free) X (g_main_context_iteration) X (g_memory_input_stream_new_from_bytes) \
    X (g_object_get_data) X (g_object_set_data) X (g_object_unref) X (g_object_ref_sink) X (g_signal_connect_data) \
    X (g_signal_handler_disconnect) X (g_uri_unescape_string) X (gdk_set_allowed_backends) X (gtk_container_add) \
    X (gtk_disable_setlocale) X (gdk_display_get_default) X (gtk_init_check) X (gtk_plug_get_id) X (gtk_plug_new) \
    X (gtk_widget_destroy) X (gtk_widget_show_all) X (jsc_value_to_string) X (webkit_javascript_result_get_js_value) \
    X (webkit_security_manager_register_uri_scheme_as_cors_enabled) X (webkit_security_manager_register_uri_scheme_as_secure) \
    X (webkit_settings_set_enable_developer_extras) X (webkit_uri_scheme_request_finish) X (webkit_uri_scheme_request_get_path) \
    X (webkit_uri_scheme_request_get_web_view) X (webkit_user_content_manager_add_script) \
    X (webkit_user_content_manager_register_script_message_handler) X (webkit_user_script_new) X (webkit_user_script_unref) \
    X (webkit_web_context_get_security_manager) X (webkit_web_context_new_ephemeral) X (webkit_web_context_register_uri_scheme) \
    X (webkit_web_view_evaluate_javascript) X (webkit_web_view_get_settings) X (webkit_web_view_get_user_content_manager) \
    X (webkit_web_view_load_uri) X (webkit_web_view_new_with_context)
// clang-format on

struct Library
{
// Turns each name into a member pointer with the type from the header, such as decltype
// (&::g_free) g_free, so calls through the table are checked like direct ones.
#define VEXA_DECLARE(name) decltype (&::name) name = nullptr;
    VEXA_WEBKIT_FUNCTIONS (VEXA_DECLARE)
#undef VEXA_DECLARE

    /** Null if it is not installed, or finds no screen. It is never unloaded, as GTK cannot be shut down. */
    static const Library* get()
    {
        // Opened by the first call, and the outcome is kept: a failed attempt is not repeated
        // either.
        static const auto library = open();
        return library ? &*library : nullptr;
    }

private:
    // Gives nothing if another GTK is in the process, a function is missing or GTK cannot start.
    // Of the two symbols asked for first, gtk_progress_get_type belongs to GTK 2 and
    // gtk_window_destroy to GTK 4.
    static std::optional<Library> open()
    {
        // A second major version of GTK in the host's process would end it.
        if (dlsym (RTLD_DEFAULT, "gtk_progress_get_type") != nullptr || dlsym (RTLD_DEFAULT, "gtk_window_destroy") != nullptr)
            return std::nullopt;

        void* handle = nullptr;

        // The second name is tried only if the first did not load. RTLD_LOCAL keeps the symbols
        // out of the host's lookups, and RTLD_NODELETE keeps the code mapped for good.
        for (const auto* name : { "libwebkit2gtk-4.0.so.37", "libwebkit2gtk-4.1.so.0" })
            if (handle == nullptr)
                handle = dlopen (name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);

        Library library;
        auto isComplete = handle != nullptr;

// After the first failure the && skips all further lookups. This also keeps a null handle away
// from dlsym(), which on Linux would search the whole process instead. The one handle is enough
// for GTK and GLib too, as dlsym() also searches the libraries that WebKit depends on.
#define VEXA_LOAD(name)                                                                                                                    \
    isComplete = isComplete && (library.name = reinterpret_cast<decltype (library.name)> (dlsym (handle, #name))) != nullptr;
        VEXA_WEBKIT_FUNCTIONS (VEXA_LOAD)
#undef VEXA_LOAD

        if (! isComplete)
            return std::nullopt;

        // Without a display GTK has not been started yet, and these two calls count only before it
        // is. The first keeps GTK from changing the locale of the host's process, the second picks
        // X11, which the plug needs.
        if (library.gdk_display_get_default() == nullptr)
        {
            library.gtk_disable_setlocale();
            library.gdk_set_allowed_backends ("x11");
        }

        // Unlike gtk_init(), this reports a missing screen by its result and does not end the
        // process.
        return library.gtk_init_check (nullptr, nullptr) ? std::optional (library) : std::nullopt;
    }
};

#undef VEXA_WEBKIT_FUNCTIONS
} // namespace vexa::webkit

namespace vexa
{
/** A WebKit view in a GTK plug, embedded as a foreign window. GTK's events are served by a timer on the message thread. */
class PlatformWebView::Browser final : public juce::Component, private juce::Timer
{
public:
    // Null tells the PlatformWebView to stay an empty component.
    static std::unique_ptr<Browser> create (PlatformWebView& owner, bool enableDeveloperTools)
    {
        const auto* library = webkit::Library::get();
        return library != nullptr ? std::make_unique<Browser> (*library, owner, enableDeveloperTools) : nullptr;
    }

    Browser (const webkit::Library& library, PlatformWebView& platformView, bool enableDeveloperTools) : lib (library), owner (platformView)
    {
        // Each browser has a context of its own that stores nothing on disk.
        auto* context = lib.webkit_web_context_new_ephemeral();
        auto* security = lib.webkit_web_context_get_security_manager (context);
        // Needs no user data: serveRequest() finds the owner through the view that asks.
        lib.webkit_web_context_register_uri_scheme (context, scheme, serveRequest, nullptr, nullptr);
        lib.webkit_security_manager_register_uri_scheme_as_cors_enabled (security, scheme);
        lib.webkit_security_manager_register_uri_scheme_as_secure (security, scheme);

        // A new widget's reference is floating. Sinking it makes it ours, to be given back in the
        // destructor. The parentheses keep GLib's macro of the same name from expanding here.
        view = static_cast<WebKitWebView*> ((lib.g_object_ref_sink) (lib.webkit_web_view_new_with_context (context)));
        // The view holds its own reference to the context.
        lib.g_object_unref (context);
        lib.g_object_set_data (reinterpret_cast<GObject*> (view), scheme, &owner);
        lib.webkit_settings_set_enable_developer_extras (lib.webkit_web_view_get_settings (view), enableDeveloperTools);

        // Connected before the handler is registered, so that no message can arrive unheard. The
        // detail after the colons is the name under which the page posts,
        // window.webkit.messageHandlers.vexa.
        messageHandler = lib.g_signal_connect_data (getContentManager(), "script-message-received::vexa",
                                                    reinterpret_cast<GCallback> (receiveMessage), this, nullptr, GConnectFlags {});
        lib.webkit_user_content_manager_register_script_message_handler (getContentManager(), "vexa");

        // Zero makes a plug without a socket; the XEmbedComponent below takes it in by its window
        // id.
        plug = static_cast<GtkWidget*> ((lib.g_object_ref_sink) (lib.gtk_plug_new (0)));
        lib.gtk_container_add (reinterpret_cast<GtkContainer*> (plug), reinterpret_cast<GtkWidget*> (view));
        lib.gtk_widget_show_all (plug);
        // Lets GTK work off what showing the plug has queued, before its window is handed over.
        serveEvents();

        // Takes the keyboard focus, but does not let the foreign window change the component's
        // size.
        socket = std::make_unique<juce::XEmbedComponent> (lib.gtk_plug_get_id (reinterpret_cast<_GtkPlug*> (plug)), true, false);
        addAndMakeVisible (*socket);
        // Every 8 ms, which is 125 times a second.
        startTimer (8);
    }

    // The order matters. The signal and the stored owner go first, so that nothing GTK still
    // delivers can reach this object or its owner. The socket lets go of the plug's window before
    // that window is destroyed. Our own references keep plug and view valid until they are
    // released, and the last round of events lets GTK finish the removal.
    ~Browser() override
    {
        lib.g_signal_handler_disconnect (getContentManager(), messageHandler);
        lib.g_object_set_data (reinterpret_cast<GObject*> (view), scheme, nullptr);
        retireSocket();

        lib.gtk_widget_destroy (plug);
        lib.g_object_unref (plug);
        lib.g_object_unref (view);
        serveEvents();
    }

    // Runs in the top frame only, before the page's own scripts and before document.body exists.
    // The content manager keeps its own reference, so ours is released at once.
    void addInitScript (const juce::String& source)
    {
        auto* script = lib.webkit_user_script_new (source.toRawUTF8(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        lib.webkit_user_content_manager_add_script (getContentManager(), script);
        lib.webkit_user_script_unref (script);
    }

    // The length of -1 means that the text ends at its null. With no callback given, the script's
    // result is dropped.
    void evaluate (const juce::String& script)
    {
        lib.webkit_web_view_evaluate_javascript (view, script.toRawUTF8(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    // The path of this address is "/", which is what the fetch function is asked for.
    void load() { lib.webkit_web_view_load_uri (view, "vexa://page/"); }

    void resized() override { socket->setBounds (getLocalBounds()); }

private:
    static constexpr auto scheme = "vexa";

    /** The socket answers a move of its client by posting a call that holds a raw pointer to it. Once the client is gone it
        posts no more, so it is freed after whatever it has posted already.
    */
    void retireSocket()
    {
        socket->removeClient();
        removeChildComponent (socket.get());
        RetiredSockets::retire (std::move (socket));
    }

    /** Its own post comes after those of the socket. Whatever is left when the interface shuts down goes before the X window
        system that it needs.
    */
    class RetiredSockets final : private juce::DeletedAtShutdown
    {
    public:
        // JUCE's singletons have to clear their instance pointer themselves, so that
        // getInstanceWithoutCreating() gives null from here on.
        ~RetiredSockets() override { clearSingletonInstance(); }

        static void retire (std::unique_ptr<juce::XEmbedComponent> socket)
        {
            // Serves only for comparison in the posted call and is never dereferenced.
            const auto* key = socket.get();
            getInstance()->sockets.push_back (std::move (socket));

            juce::MessageManager::callAsync (
                [key]
                {
                    // Null if the shutdown came first, which has then freed the sockets already.
                    if (auto* retired = getInstanceWithoutCreating())
                        std::erase_if (retired->sockets, [key] (const auto& socket) { return socket.get() == key; });
                });
        }

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (RetiredSockets)

    private:
        std::vector<std::unique_ptr<juce::XEmbedComponent>> sockets;
    };

    WebKitUserContentManager* getContentManager() const { return lib.webkit_web_view_get_user_content_manager (view); }

    void timerCallback() override { serveEvents(); }

    /** Bounded, so that a busy page cannot starve the host. */
    static void serveEvents()
    {
        // Stops as soon as an iteration finds nothing to do, since false means not to wait. At 64
        // iterations a tick and 125 ticks a second, the timer runs at most 8000 a second.
        for (int i = 0; i < 64 && webkit::Library::get()->g_main_context_iteration (nullptr, false); ++i)
            continue;
    }

    // Takes over the text and frees it in every case; g_free() accepts null. Null and invalid
    // UTF-8 both give an empty string.
    static juce::String takeString (char* text)
    {
        const auto copy =
            text != nullptr && juce::CharPointer_UTF8::isValidString (text, INT_MAX) ? juce::String::fromUTF8 (text) : juce::String();
        (webkit::Library::get()->g_free) (text);
        return copy;
    }

    // Called by WebKit for each file. The path is unescaped first, so "/my%20page.html" is fetched
    // as "/my page.html". A view whose owner has been cleared gets an empty resource instead of a
    // call through a dangling pointer.
    static void serveRequest (WebKitURISchemeRequest* request, gpointer)
    {
        const auto& gtk = *webkit::Library::get();
        auto* asker = reinterpret_cast<GObject*> (gtk.webkit_uri_scheme_request_get_web_view (request));
        const auto* source = asker != nullptr ? static_cast<PlatformWebView*> (gtk.g_object_get_data (asker, scheme)) : nullptr;

        const auto path = takeString (gtk.g_uri_unescape_string (gtk.webkit_uri_scheme_request_get_path (request), nullptr));
        const auto resource = source != nullptr ? source->fetch (path) : Resource();

        // g_bytes_new() copies the data, so the resource may go at the end of this function while
        // WebKit is still reading. The stream and the request keep references of their own, which
        // is why both are released below.
        auto* bytes = gtk.g_bytes_new (resource.data.getData(), resource.data.getSize());
        auto* stream = gtk.g_memory_input_stream_new_from_bytes (bytes);
        gtk.webkit_uri_scheme_request_finish (request, stream, (gint64) resource.data.getSize(),
                                              resource.mimeType.isEmpty() ? "text/plain" : resource.mimeType.toRawUTF8());
        gtk.g_object_unref (stream);
        gtk.g_bytes_unref (bytes);
    }

    /** Posts the call, so that whatever it sets off happens outside WebKit's own stack. */
    static void receiveMessage (WebKitUserContentManager*, WebKitJavascriptResult* message, Browser* browser)
    {
        const auto json = takeString (browser->lib.jsc_value_to_string (browser->lib.webkit_javascript_result_get_js_value (message)));
        // Dropped if the owner is deleted before the call arrives.
        SafeAsyncCall::callAsync (browser->owner, [json] (PlatformWebView& target) { target.handleCall (json); });
    }

    // Points into a static, so it stays valid as long as the process runs.
    const webkit::Library& lib;
    // Owns this browser and therefore outlives it.
    PlatformWebView& owner;
    // One reference each to view and plug is held from the constructor to the destructor.
    WebKitWebView* view = nullptr;
    GtkWidget* plug = nullptr;
    gulong messageHandler = 0;
    std::unique_ptr<juce::XEmbedComponent> socket;
};

JUCE_IMPLEMENT_SINGLETON (PlatformWebView::Browser::RetiredSockets)
} // namespace vexa
