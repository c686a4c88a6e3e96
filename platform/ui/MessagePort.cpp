/*
 * Carries messages from other threads to a window on the UI thread. Send and Queue put a request
 * in the port's queue and register the port in g_pending; a pump posted to the event loop, or a
 * direct call of PumpSentMessages, then drains the registered ports. Post goes through Qt's event
 * queue instead, so it keeps no order with the other two. The port mutex and g_pendingMutex are
 * never held together, and neither is held while a window handles a message.
 */
#include "platform/ui/MessagePort.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <memory>
#include <mutex>
#include <set>

namespace plat {

namespace {
// Ports that have sends waiting, so a UI thread that waits for a worker can run them.
std::mutex g_pendingMutex;
std::condition_variable g_pendingCv;
std::set<std::shared_ptr<MessagePort>> g_pending;
// One pump at a time waits in the event queue: the UI thread goes back to its event loop (timers,
// painting, input) between two pumps however fast the workers send.
bool g_pumpPosted = false;
// How long one pump serves sends before it lets the event loop run.
constexpr auto kPumpBudget = std::chrono::milliseconds(10);

void SchedulePending(const std::shared_ptr<MessagePort>& port) {
    bool post = false;
    {
        std::lock_guard lock(g_pendingMutex);
        g_pending.insert(port);
        post = !g_pumpPosted;
        g_pumpPosted = true;
    }
    g_pendingCv.notify_all();
    auto* app = QCoreApplication::instance();
    if (post && app)
        QMetaObject::invokeMethod(
            app,
            [] {
                {
                    std::lock_guard lock(g_pendingMutex);
                    // Cleared before pumping, so a send that arrives during the pump posts the
                    // next one.
                    g_pumpPosted = false;
                }
                PumpSentMessages();
            },
            Qt::QueuedConnection);
}
} // namespace

void WaitForSentMessages(int milliseconds) {
    std::unique_lock lock(g_pendingMutex);
    // Only waits; the caller has to call PumpSentMessages to serve what came in.
    g_pendingCv.wait_for(lock, std::chrono::milliseconds(milliseconds), [] { return !g_pending.empty(); });
}

void PumpSentMessages() {
    std::set<std::shared_ptr<MessagePort>> ports;
    {
        std::lock_guard lock(g_pendingMutex);
        // Taken out in one swap, so ports registered while handlers run go to the next pump.
        ports.swap(g_pending);
    }
    const auto deadline = std::chrono::steady_clock::now() + kPumpBudget;
    for (auto& port : ports)
        if (port->Drain(deadline))
            SchedulePending(port); // the rest at the next pump
    extern void PumpWorkerPrompts();
    PumpWorkerPrompts();
}

LRESULT MessagePort::Send(unsigned msg, WPARAM wParam, LPARAM lParam) {
    // The UI thread dispatches directly: waiting here would block the very thread that serves the
    // queue.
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
    // Lives on this thread's stack, so Send must not return before done is set. If the request is
    // served before the lock is retaken, the wait ends at once.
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

MessagePort::~MessagePort() {
    for (Request* request : m_queue)
        if (request->queued)
            delete request;
}

bool MessagePort::Queue(unsigned msg, WPARAM wParam, LPARAM lParam) {
    auto request = std::make_unique<Request>(msg, wParam, lParam);
    request->queued = true;
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return false;
        m_queue.push_back(request.release());
    }
    SchedulePending(shared_from_this());
    return true;
}

bool MessagePort::Post(unsigned msg, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(m_mutex);
    if (!m_open || !QCoreApplication::instance())
        return false;
    // Weak, so a waiting event does not keep the port alive. Whether the window is still there is
    // checked again on delivery.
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

bool MessagePort::Drain(std::chrono::steady_clock::time_point deadline) {
    // Every port serves at least one send per pump, so none waits behind a busier one.
    for (;;) {
        Request* request;
        Window* owner;
        {
            std::lock_guard lock(m_mutex);
            if (!m_open || m_queue.empty())
                return false;
            request = m_queue.front();
            m_queue.pop_front();
            owner = m_owner;
        }
        LRESULT result = owner->Dispatch(request->msg, request->wParam, request->lParam);
        std::lock_guard lock(m_mutex);
        if (request->queued) {
            delete request;
        } else {
            request->result = result;
            request->done = true;
            // Notified under the lock: the sender cannot wake and destroy the request, with its
            // condition variable, until the lock is released.
            request->doneCv.notify_one();
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return m_open && !m_queue.empty();
    }
}

void MessagePort::Close() {
    std::lock_guard lock(m_mutex);
    m_open = false;
    // A request that Drain is serving has already left the queue and gets its answer there.
    for (Request* request : m_queue) {
        if (request->queued) {
            delete request;
            continue;
        }
        request->result = 0;
        request->done = true;
        request->doneCv.notify_one();
    }
    m_queue.clear();
    m_owner = nullptr;
}

} // namespace plat
