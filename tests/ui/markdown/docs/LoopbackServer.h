/*
 * Runs a tiny HTTP server on its own thread, so that download code can be tested without a
 * network. The thread takes one connection at a time, reads the request head, logs the path, looks
 * up the body and closes after the answer. Tests add files and read the log from their own thread,
 * so both are guarded by the mutex, while the stall switch is an atomic.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <map>
#include <mutex>

namespace vexa::test
{
/** A documentation server on 127.0.0.1 at a free port: answers GET with the files it was given, 404 otherwise.
    While stalled it reads requests and never answers, like a server that has hung.
*/
class LoopbackServer final : private juce::Thread
{
public:
    LoopbackServer() : Thread ("documentation server")
    {
        // A client that gave up must not end the program when the answer goes out.
        std::signal (SIGPIPE, SIG_IGN);
        // Port 0 lets the system choose. The listener is bound before the thread starts, so the
        // first wait has a socket and getBaseUrl can name the port at once.
        listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~LoopbackServer() override
    {
        signalThreadShouldExit();
        // Closing the listener wakes a thread blocked in waitForNextConnection, which then returns
        // null and ends the loop. The exit flag is set first, so a stalled answer ends too.
        listener.close();
        stopThread (10000);
    }

    juce::URL getBaseUrl() const { return juce::URL ("http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/docs/"); }

    void serve (const juce::String& path, const juce::MemoryBlock& body)
    {
        const std::scoped_lock lock (mutex);
        // Keys are full request paths: serving "a.md" stores "/docs/a.md". A second call for the
        // same path replaces the body.
        files["/docs/" + path] = body;
    }

    void serveText (const juce::String& path, const juce::String& text) { serve (path, { text.toRawUTF8(), text.getNumBytesAsUTF8() }); }

    void setStalled (bool shouldStall) { stalled = shouldStall; }

    juce::StringArray getRequests() const
    {
        const std::scoped_lock lock (mutex);
        return requests;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client == nullptr || threadShouldExit())
                break;

            answer (*client);
        }
    }

    void answer (juce::StreamingSocket& client)
    {
        juce::String request;
        char buffer[1024];

        // A request may arrive in pieces, so reading goes on until the blank line that ends the
        // head, or until nothing comes for two seconds.
        while (! request.contains ("\r\n\r\n") && client.waitUntilReady (true, 2000) == 1)
        {
            const auto numRead = client.read (buffer, (int) sizeof (buffer), false);

            if (numRead <= 0)
                break;

            request += juce::String::fromUTF8 (buffer, numRead);
        }

        // "GET /docs/a.md HTTP/1.1" gives "/docs/a.md". Without "GET " the path is empty.
        const auto path = request.fromFirstOccurrenceOf ("GET ", false, false).upToFirstOccurrenceOf (" ", false, false);

        juce::MemoryBlock body;
        bool found = false;

        {
            // The body is copied and the lock released before the stall, so a test can still call
            // getRequests while an answer is held back.
            const std::scoped_lock lock (mutex);
            requests.add (path);

            if (auto it = files.find (path); it != files.end())
            {
                body = it->second;
                found = true;
            }
        }

        while (stalled && ! threadShouldExit())
            wait (5);

        const juce::String head = juce::String (found ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") + "\r\nContent-Length: "
                                  + juce::String ((int) body.getSize()) + "\r\nConnection: close\r\n\r\n";
        client.write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());

        if (body.getSize() > 0)
            client.write (body.getData(), (int) body.getSize());
    }

    juce::StreamingSocket listener;
    mutable std::mutex mutex;
    std::map<juce::String, juce::MemoryBlock> files;
    juce::StringArray requests;
    std::atomic<bool> stalled { false };
};
} // namespace vexa::test
