// The GUI inbox: how a thread other than the GUI thread hands work to it. A std::mutex queue of
// functions kept in posting order, and an eventfd the GUI thread watches (GuiInboxNotifier.h, a
// QSocketNotifier); the GUI thread runs the queued functions in order. Posting makes no Qt call.
//
// A function that concerns a window captures a QPointer made on the GUI thread and checks it
// when it runs, so a window closed in between reads as gone.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

class GuiInboxQueue {
public:
    GuiInboxQueue();
    ~GuiInboxQueue();
    GuiInboxQueue(const GuiInboxQueue&) = delete;
    GuiInboxQueue& operator=(const GuiInboxQueue&) = delete;

    // The application's inbox (never destroyed).
    static GuiInboxQueue& instance();

    // From any thread.
    void post(std::function<void()> fn);
    // The eventfd that becomes readable when something is queued (-1 if none could be made:
    // then only runPending() empties the queue).
    int fd() const { return fd_; }
    // Runs, on the calling thread, what was queued before the call, in order; returns how many.
    // What those functions post runs on the next call.
    size_t runPending();
    size_t size() const;

private:
    mutable std::mutex m_;
    std::deque<std::function<void()>> queue_;
    int fd_ = -1;
};

// GuiInboxQueue::instance().post(fn), from any thread.
void PostToGui(std::function<void()> fn);
