#pragma once

#include "support/TimeLimits.h"

#include <juce_core/juce_core.h>

#include <csignal>
#include <map>
#include <mutex>

namespace vexa::test
{
/** A web server on 127.0.0.1 at a free port, one client at a time: answers with the files it was given, 404 otherwise.

    It reads POST bodies, keeps each request whole, and answers a range request with 206 and that part of the file,
    unless told to answer it otherwise (RangeAnswer). While stalled it reads requests and never answers, like a server that
    has hung; a file can also be held back after some of its bytes, until it is let go.
*/
class LoopbackServer final : private juce::Thread
{
public:
    struct Request
    {
        juce::String method, target;
        juce::StringPairArray headers;
        juce::String body;
    };

    LoopbackServer() : Thread ("loopback server")
    {
        // A client that gave up must not end the program when the answer goes out.
        std::signal (SIGPIPE, SIG_IGN);
        listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~LoopbackServer() override
    {
        signalThreadShouldExit();
        listener.close();
        stopThread (10000);
    }

    juce::URL getBaseUrl() const { return juce::URL (getBaseText()); }
    juce::String getBaseText() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/docs/"; }

    /** At the path below the base URL. */
    void serve (const juce::String& path, const juce::MemoryBlock& body)
    {
        const std::scoped_lock lock (mutex);
        files["/docs/" + path] = body;
    }

    void serveText (const juce::String& path, const juce::String& text) { serve (path, { text.toRawUTF8(), text.getNumBytesAsUTF8() }); }

    /** How a range request is answered. */
    enum class RangeAnswer
    {
        part,      ///< 206 with the part asked for
        wholeFile, ///< 200 with the whole file, as a server that knows no ranges
        refusal,   ///< 403 with an error page
        fromStart  ///< 206 with a part that starts at the first byte, wherever the range began
    };

    void setStalled (bool shouldStall) { stalled = shouldStall; }
    void setRangeAnswer (RangeAnswer answer) { rangeAnswer = answer; }

    /** After that many bytes of a body the answer waits until release(). A negative count holds nothing back. */
    void holdAfter (int numBytes) { heldAfter = numBytes; }
    void release() { heldAfter = -1; }
    bool isHolding() const { return holding; }

    /** The targets, with their queries. */
    juce::StringArray getRequests() const
    {
        const std::scoped_lock lock (mutex);
        juce::StringArray targets;

        for (const auto& request : requests)
            targets.add (request.target);

        return targets;
    }

    std::vector<Request> getRequestDetails() const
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

    static Request parse (const juce::String& head)
    {
        Request request;
        auto lines = juce::StringArray::fromLines (head);
        request.method = lines[0].upToFirstOccurrenceOf (" ", false, false);
        request.target = lines[0].fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);

        for (int i = 1; i < lines.size(); ++i)
            if (lines[i].containsChar (':'))
                request.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim().toLowerCase(),
                                     lines[i].fromFirstOccurrenceOf (":", false, false).trim());

        return request;
    }

    void answer (juce::StreamingSocket& client)
    {
        juce::MemoryBlock received;
        char buffer[1024];

        const auto headEnd = [&received]
        {
            const auto text = received.toString();
            return text.indexOf ("\r\n\r\n");
        };

        while (headEnd() < 0 && client.waitUntilReady (true, scaleTimeLimit (2000)) == 1)
        {
            const auto numRead = client.read (buffer, (int) sizeof (buffer), false);

            if (numRead <= 0)
                break;

            received.append (buffer, (size_t) numRead);
        }

        const auto end = headEnd();
        auto request = parse (received.toString().substring (0, std::max (0, end)));
        auto body = end >= 0 ? received.toString().substring (end + 4) : juce::String();
        const auto bodyLength = request.headers["content-length"].getIntValue();

        while (body.getNumBytesAsUTF8() < (size_t) bodyLength && client.waitUntilReady (true, scaleTimeLimit (2000)) == 1)
        {
            const auto numRead = client.read (buffer, (int) sizeof (buffer), false);

            if (numRead <= 0)
                break;

            body += juce::String::fromUTF8 (buffer, numRead);
        }

        request.body = body;
        const auto path = request.target.upToFirstOccurrenceOf ("?", false, false);

        juce::MemoryBlock content;
        bool found = false;

        {
            const std::scoped_lock lock (mutex);
            requests.push_back (request);

            if (auto it = files.find (path); it != files.end())
            {
                content = it->second;
                found = true;
            }
        }

        while (stalled && ! threadShouldExit())
            wait (5);

        juce::String status = found ? "200 OK" : "404 Not Found", extra;
        const auto total = (juce::int64) content.getSize();
        const auto range = request.headers["range"];

        const auto answer = rangeAnswer.load();

        if (found && range.startsWith ("bytes=") && answer == RangeAnswer::refusal)
        {
            status = "403 Forbidden";
            content = juce::MemoryBlock ("<html>no</html>", 15);
        }
        else if (found && range.startsWith ("bytes=") && answer != RangeAnswer::wholeFile)
        {
            const auto asked = range.fromFirstOccurrenceOf ("=", false, false).upToFirstOccurrenceOf ("-", false, false).getLargeIntValue();
            const auto first = answer == RangeAnswer::fromStart ? (juce::int64) 0 : asked;
            auto last = range.fromFirstOccurrenceOf ("-", false, false).getLargeIntValue();
            last = range.endsWith ("-") || last >= total ? total - 1 : last;

            if (asked >= total)
            {
                status = "416 Range Not Satisfiable";
                extra = "Content-Range: bytes */" + juce::String (total) + "\r\n";
                content.reset();
            }
            else
            {
                status = "206 Partial Content";
                extra = "Content-Range: bytes " + juce::String (first) + "-" + juce::String (last) + "/" + juce::String (total) + "\r\n";
                content = juce::MemoryBlock (content.begin() + first, (size_t) (last - first + 1));
            }
        }

        const auto head = "HTTP/1.1 " + status + "\r\nContent-Length: " + juce::String ((int) content.getSize()) + "\r\n" + extra
                          + "Connection: close\r\n\r\n";
        client.write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());
        send (client, content);
    }

    void send (juce::StreamingSocket& client, const juce::MemoryBlock& content)
    {
        int sent = 0;
        const auto size = (int) content.getSize();

        while (sent < size && ! threadShouldExit())
        {
            const int limit = heldAfter;

            if (limit >= 0 && sent >= limit)
            {
                holding = true;
                wait (5);
                continue;
            }

            holding = false;
            const auto count = limit >= 0 ? std::min (size - sent, limit - sent) : size - sent;

            if (client.write (static_cast<const char*> (content.getData()) + sent, count) < 0)
                break;

            sent += count;
        }

        holding = false;
    }

    juce::StreamingSocket listener;
    mutable std::mutex mutex;
    std::map<juce::String, juce::MemoryBlock> files;
    std::vector<Request> requests;
    std::atomic<bool> stalled { false }, holding { false };
    std::atomic<RangeAnswer> rangeAnswer { RangeAnswer::part };
    std::atomic<int> heldAfter { -1 };
};
} // namespace vexa::test
