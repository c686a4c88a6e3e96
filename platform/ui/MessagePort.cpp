#include "platform/ui/MessagePort.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <mutex>
#include <set>

namespace plat {

namespace {
// Ports that have sends waiting, so a UI thread that waits for a worker can run them.
std::mutex g_pendingMutex;
std::condition_variable g_pendingCv;
std::set<std::shared_ptr<MessagePort>> g_pending;

void SchedulePending(const std::shared_ptr<MessagePort>& port) {
    {
        std::lock_guard lock(g_pendingMutex);
        g_pending.insert(port);
    }
    g_pendingCv.notify_all();
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { PumpSentMessages(); }, Qt::QueuedConnection);
}
} // namespace

void WaitForSentMessages(int milliseconds) {
    std::unique_lock lock(g_pendingMutex);
    g_pendingCv.wait_for(lock, std::chrono::milliseconds(milliseconds), [] { return !g_pending.empty(); });
}

void PumpSentMessages() {
    std::set<std::shared_ptr<MessagePort>> ports;
    {
        std::lock_guard lock(g_pendingMutex);
        ports.swap(g_pending);
    }
    for (auto& port : ports)
        port->Drain();
    extern void PumpWorkerPrompts();
    PumpWorkerPrompts();
}

LRESULT MessagePort::Send(unsigned msg, WPARAM wParam, LPARAM lParam) {
    if (IsUiThread()) {
        Window* owner;
        {
            std::lock_guard lock(m_mutex);
            if (!m_open)
                return 0;
            owner = m_owner;
        }
        return owner->Dispatch(msg, wParam, lParam);
    }
    Request request(msg, wParam, lParam);
    std::unique_lock lock(m_mutex);
    if (!m_open)
        return 0;
    m_queue.push_back(&request);
    lock.unlock();
    SchedulePending(shared_from_this());
    lock.lock();
    request.doneCv.wait(lock, [&] { return request.done; });
    return request.result;
}

bool MessagePort::Post(unsigned msg, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(m_mutex);
    if (!m_open || !QCoreApplication::instance())
        return false;
    std::weak_ptr<MessagePort> weak = shared_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, msg, wParam, lParam] {
            auto port = weak.lock();
            if (!port)
                return;
            Window* owner;
            {
                std::lock_guard lock(port->m_mutex);
                if (!port->m_open)
                    return;
                owner = port->m_owner;
            }
            owner->Dispatch(msg, wParam, lParam);
        },
        Qt::QueuedConnection);
    return true;
}

bool MessagePort::IsOpen() const {
    std::lock_guard lock(m_mutex);
    return m_open;
}

void MessagePort::Drain() {
    for (;;) {
        Request* request;
        Window* owner;
        {
            std::lock_guard lock(m_mutex);
            if (!m_open || m_queue.empty())
                return;
            request = m_queue.front();
            m_queue.pop_front();
            owner = m_owner;
        }
        LRESULT result = owner->Dispatch(request->msg, request->wParam, request->lParam);
        std::lock_guard lock(m_mutex);
        request->result = result;
        request->done = true;
        request->doneCv.notify_one();
    }
}

void MessagePort::Close() {
    std::lock_guard lock(m_mutex);
    m_open = false;
    for (Request* request : m_queue) {
        request->result = 0;
        request->done = true;
        request->doneCv.notify_one();
    }
    m_queue.clear();
    m_owner = nullptr;
}

} // namespace plat
