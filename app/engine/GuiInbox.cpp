#include "GuiInbox.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

GuiInboxQueue::GuiInboxQueue()
    : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (fd_ < 0)
        std::fprintf(stderr, "KVT: no event descriptor for the GUI inbox (%s)\n", std::strerror(errno));
}

GuiInboxQueue::~GuiInboxQueue()
{
    if (fd_ >= 0)
        close(fd_);
}

GuiInboxQueue& GuiInboxQueue::instance()
{
    static GuiInboxQueue* queue = new GuiInboxQueue;
    return *queue;
}

void GuiInboxQueue::post(std::function<void()> fn)
{
    if (!fn)
        return;
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(m_);
        wasEmpty = queue_.empty();
        queue_.push_back(std::move(fn));
    }
    // A queue that held posts already has its write outstanding: runPending reads the descriptor
    // before it takes the queue, so those posts and this one are taken together.
    if (wasEmpty && fd_ >= 0) {
        const uint64_t one = 1;
        // Only a full counter (2^64 - 2 posts unread) makes this fail, and then it is readable anyway.
        [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
    }
}

size_t GuiInboxQueue::runPending()
{
    if (fd_ >= 0) {
        uint64_t count = 0;
        // Read before the queue is taken: a post that lands after the read writes the descriptor
        // again, so nothing waits unseen (at worst the next round finds the queue empty).
        [[maybe_unused]] const ssize_t n = read(fd_, &count, sizeof count); // EAGAIN when nothing was posted
    }
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(m_);
        batch.swap(queue_);
    }
    const size_t ran = batch.size();
    while (!batch.empty()) {
        std::function<void()> fn = std::move(batch.front());
        batch.pop_front();
        fn();
    }
    return ran;
}

size_t GuiInboxQueue::size() const
{
    std::lock_guard<std::mutex> lock(m_);
    return queue_.size();
}

void PostToGui(std::function<void()> fn) { GuiInboxQueue::instance().post(std::move(fn)); }
