// The cross-thread end of a window: SendMessage from a worker queues a request here and waits;
// the UI thread runs it. The port outlives its window, so a worker holding it never touches a
// dead window: once the window is gone every waiting and later call returns 0.
#pragma once

#include "platform/ui/Window.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace plat {

class MessagePort : public std::enable_shared_from_this<MessagePort> {
public:
    explicit MessagePort(Window* owner) : m_owner(owner) {}
    ~MessagePort();

    LRESULT Send(unsigned msg, WPARAM wParam, LPARAM lParam);
    // Any thread: queues the message with the sent ones, served in order with them by the same
    // pump (and by every wait that serves sends), without waiting for it. False when the window
    // is gone; a message still queued when it goes is dropped, so lParam must own nothing.
    bool Queue(unsigned msg, WPARAM wParam, LPARAM lParam);
    bool Post(unsigned msg, WPARAM wParam, LPARAM lParam);
    bool IsOpen() const;
    // UI thread: runs queued sends until the deadline; true when some are left.
    bool Drain(std::chrono::steady_clock::time_point deadline);
    // UI thread, from the window's destructor: releases every waiting sender.
    void Close();

private:
    struct Request {
        Request(unsigned m, WPARAM w, LPARAM l) : msg(m), wParam(w), lParam(l) {}
        unsigned msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result = 0;
        bool done = false;
        bool queued = false; // nobody waits: the port deletes it once served or dropped
        // One per request: a busy window with many waiting senders wakes only the one served.
        std::condition_variable doneCv;
    };
    mutable std::mutex m_mutex;
    std::deque<Request*> m_queue;
    Window* m_owner;
    bool m_open = true;
};

} // namespace plat
