#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace vexa
{
/** One web request at a time that another thread can cut short. A thread that is asked to stop while it waits for an
    answer is cancelled first, and so stops at once. Once cancelled, it opens nothing more.
*/
class WebConnection
{
public:
    struct Request
    {
        juce::URL url;
        bool isPost = false;
        juce::String headers;
        int timeoutMs = 10000;
    };

    /** Null if it is cancelled or reaches nobody, and then the status is 0. The stream lasts until the next open() or close(). */
    juce::WebInputStream* open (const Request&);
    void close();

    /** Any thread. */
    void cancel();
    bool isCancelled() const;

    int getStatusCode() const noexcept { return statusCode; }

    /** Reads what is left, or gives nothing if it was cancelled or the thread was asked to stop. */
    std::optional<juce::MemoryBlock> readAll();

private:
    mutable std::mutex lock;
    std::unique_ptr<juce::WebInputStream> stream;
    bool cancelled = false;
    int statusCode = 0;
};
} // namespace vexa
