#include "platform/net/ReplySender.h"

#include <algorithm>

namespace plat {

namespace {
// Senders a thread may have waiting before the next thread is woken for more: a millisecond
// of replies.
constexpr std::size_t kBehind = 128;
} // namespace

ReplySender::ReplySender(UdpSocket& socket, std::string reply, std::size_t threads, std::size_t room)
    : m_socket(socket), m_reply(std::move(reply)), m_room(room) {
    m_senders.reserve(room);
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) {
        m_lanes.push_back(std::make_unique<Lane>());
        Lane& lane = *m_lanes.back();
        lane.queued.reserve(room);
        lane.thread = std::thread([this, &lane] { Send(lane); });
    }
}

ReplySender::~ReplySender() {
    Stop();
}

std::size_t ReplySender::RoomOf(const Lane& lane) const {
    const std::size_t used = lane.load.load();
    return used < m_room ? m_room - used : 0;
}

bool ReplySender::Queue(const DatagramBatch& batch) {
    m_senders.clear();
    batch.AppendSenders(m_senders);
    if (m_senders.empty())
        return true;
    // The first lane that is not behind, else the one with the most room. Only this thread
    // adds, so the room seen stays at least that until the insert.
    Lane* best = nullptr;
    std::size_t bestRoom = 0;
    for (auto& lane : m_lanes) {
        const std::size_t room = RoomOf(*lane);
        if (lane->load.load() < kBehind && room >= m_senders.size()) {
            best = lane.get();
            bestRoom = room;
            break;
        }
        if (room > bestRoom) {
            best = lane.get();
            bestRoom = room;
        }
    }
    if (!best || bestRoom < m_senders.size())
        return false;
    bool wake;
    {
        std::lock_guard lock(best->mutex);
        wake = best->queued.empty();
        best->queued.insert(best->queued.end(), m_senders.begin(), m_senders.end());
        best->load += m_senders.size();
    }
    if (wake)
        best->wake.notify_one();
    return true;
}

void ReplySender::Send(Lane& lane) {
    std::vector<mmsghdr> headers;
    headers.reserve(m_room);
    std::vector<sockaddr_in> sending;
    sending.reserve(m_room);
    for (;;) {
        {
            std::unique_lock lock(lane.mutex);
            lane.wake.wait(lock, [&] { return !lane.queued.empty() || lane.stop; });
            if (lane.queued.empty())
                return; // stopped, and all sent
            sending.swap(lane.queued);
        }
        m_sent += m_socket.SendEach(m_reply, sending.data(), sending.size(), headers);
        {
            std::lock_guard lock(lane.mutex);
            lane.load -= sending.size();
        }
        sending.clear();
    }
}

void ReplySender::Stop() {
    for (auto& lane : m_lanes) {
        {
            std::lock_guard lock(lane->mutex);
            lane->stop = true;
        }
        lane->wake.notify_one();
    }
    for (auto& lane : m_lanes)
        if (lane->thread.joinable())
            lane->thread.join();
}

} // namespace plat
