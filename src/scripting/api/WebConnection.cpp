/*
 * Opens, reads and cancels one web stream, holding the lock around the pointer and the flag but
 * not while it connects or reads. Nothing here resets the cancelled flag, so a cancelled
 * connection stays so.
 */
#include "scripting/api/WebConnection.h"

namespace vexa
{
juce::WebInputStream* WebConnection::open (const Request& request)
{
    juce::WebInputStream* opened = nullptr;

    {
        const std::scoped_lock guard (lock);
        statusCode = 0;
        stream.reset();

        // Checked under the lock that cancel() takes too: a cancellation is either seen here or
        // finds the new stream in place and stops it.
        if (cancelled)
            return nullptr;

        stream = std::make_unique<juce::WebInputStream> (request.url, request.isPost);
        stream->withExtraHeaders (request.headers).withConnectionTimeout (request.timeoutMs);
        opened = stream.get();
    }

    // Without the lock, so that cancel() can reach the stream while it waits.
    if (! opened->connect (nullptr))
        return nullptr;

    // A stream without a status has reached nobody.
    statusCode = opened->getStatusCode();
    return isCancelled() || statusCode == 0 ? nullptr : opened;
}

void WebConnection::close()
{
    const std::scoped_lock guard (lock);
    stream.reset();
}

void WebConnection::cancel()
{
    const std::scoped_lock guard (lock);
    cancelled = true;

    if (stream != nullptr)
        stream->cancel();
}

bool WebConnection::isCancelled() const
{
    const std::scoped_lock guard (lock);
    return cancelled;
}

std::optional<juce::MemoryBlock> WebConnection::readAll()
{
    juce::MemoryBlock content;
    char buffer[8192];

    for (;;)
    {
        if (isCancelled() || juce::Thread::currentThreadShouldExit() || stream == nullptr)
            return std::nullopt;

        const auto numRead = stream->read (buffer, (int) sizeof (buffer));

        // Zero or less ends the loop with the bytes read so far, perhaps none; a stop gives
        // nullopt instead.
        if (numRead <= 0)
            return content;

        content.append (buffer, (size_t) numRead);
    }
}
} // namespace vexa
