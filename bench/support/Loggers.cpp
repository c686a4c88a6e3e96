/*
 * Plays many loggers against a server on the loopback and measures its answers. Handle sets the
 * target and time-out, then opens, drives or closes the peers, which stay in State between
 * requests, so an opening request comes before a drive. Drive splits the peers among worker
 * threads; each runs its own epoll loop and fills its own Tally, and the tallies are summed after
 * the join, so nothing is locked. An answer is four bytes without a frame number, so it is matched
 * by order with the oldest send time waiting.
 */
#include "bench/support/Loggers.h"

#include "bench/support/Report.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Workers = 4;
// The longest wait for outstanding answers once sending has ended; AllAtOnce uses it as the limit
// of its whole run.
constexpr auto DrainLimit = std::chrono::seconds(10);
constexpr auto LateLimit = std::chrono::milliseconds(500);

void NonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// One logger and its socket. During a run a single worker uses it, and epoll holds its address, so
// the vector of peers must not grow or move meanwhile.
struct Peer {
    int fd = -1;
    int id = 0;
    int next = 0;     // count of the next frame
    int answered = 0; // since the peer was opened
    int partial = 0;  // bytes of an answer that came so far
    int expired = 0;  // UDP: frames past their time-out whose answer may still come
    bool dead = false;
    std::deque<Clock::time_point> waiting; // send times of the frames not yet answered
    Clock::time_point due{};               // Steady: the next send
};

struct Tally {
    std::vector<float> latencyUs;
    uint64_t sent = 0, answered = 0, unanswered = 0, late = 0, inWindow = 0;
    int closed = 0;
};

// Reorders the values, as only the one at the wanted rank has to be in place. The rank rounds
// down: for 10 values and p 0.99 it is 8 (0.99 * 9 = 8.91), the ninth smallest. No values give 0.
double Percentile(std::vector<float>& v, double p) {
    if (v.empty())
        return 0;
    const std::size_t k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

} // namespace

// The number is padded to six digits and the count goes into A01: id 7 and count 3 give
// "#STA:000007,123;" and later "A01:3;". The closing ";#" is what marks the end of a frame.
std::string LoggerFrame(int id, int count) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "#STA:%06d,123;TM:250102030405;A01:%d;A02:99.1;A03:0.0;P01:17;K01:01000000000;O01:1000;#",
                  id, count);
    return text;
}

// The view need not end in a null byte, which sscanf requires, so the start of the frame is copied
// first. True means both numbers were read; the tail of the frame is not looked at.
bool ReadLoggerFrame(std::string_view frame, int& id, int& count) {
    return frame.size() > 20 && std::sscanf(std::string(frame.substr(0, 40)).c_str(),
                                            "#STA:%d,123;TM:250102030405;A01:%d;", &id, &count) == 2;
}

struct Loggers::State {
    std::vector<Peer> peers;
    bool udp = false;
    sockaddr_in target{};
    // Seconds between two frames of one logger: a rate of 4 gives 0.25.
    double steadyPeriod = 1;
    int answerTimeoutMs = 200;

    void Close() {
        for (Peer& p : peers)
            if (p.fd >= 0)
                ::close(p.fd);
        peers.clear();
    }

    // The count moves on only when the whole frame was taken, so a failed UDP send is tried again
    // with the same count. On TCP a partial frame would spoil the stream, so the peer is dead from
    // then on. The send time is noted after the call returns, and latency runs from there.
    bool Send(Peer& p, Tally& t) {
        const std::string frame = LoggerFrame(p.id, p.next);
        ssize_t n = udp ? ::send(p.fd, frame.data(), frame.size(), 0)
                        : ::send(p.fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        if (n != static_cast<ssize_t>(frame.size())) {
            if (!udp)
                p.dead = true;
            return false;
        }
        ++p.next;
        ++t.sent;
        p.waiting.push_back(Clock::now());
        return true;
    }

    // One run of one worker over its share of the loggers. `steady`: at the rate, else closed loop.
    void Run(std::vector<Peer*> share, Clock::time_point end, bool steady, Tally& t) {
        if (share.empty())
            return;
        int ep = ::epoll_create1(EPOLL_CLOEXEC);
        // In the closed loop each peer gets its first frame here; later ones follow an answer or a
        // time-out, so without this start nothing would ever be sent.
        for (Peer* p : share) {
            epoll_event e{};
            e.events = EPOLLIN;
            e.data.ptr = p;
            ::epoll_ctl(ep, EPOLL_CTL_ADD, p->fd, &e);
            if (!steady && !p->dead)
                Send(*p, t);
        }
        std::size_t cursor = 0; // steady: the share is in the order of its send times
        const auto timeout = std::chrono::milliseconds(answerTimeoutMs);
        std::vector<epoll_event> events(512);
        char buffer[4096];
        Clock::time_point drainEnd{};
        Clock::time_point nextScan{};
        Clock::time_point lastAnswer = Clock::now();
        for (;;) {
            // Read once per pass, so that sending, time-outs and the length of the wait are all
            // decided for the same moment.
            const Clock::time_point now = Clock::now();
            const bool sending = now < end;
            if (!sending) {
                if (drainEnd == Clock::time_point{})
                    drainEnd = now + DrainLimit;
                // Answers that come after their time-out are still counted, until none came
                // for a while: a datagram the server never took has none to come.
                bool waiting = false, owed = false;
                for (Peer* p : share) {
                    waiting = waiting || (!p->dead && !p->waiting.empty());
                    owed = owed || (!p->dead && p->expired > 0);
                }
                const bool quiet = now - lastAnswer > LateLimit;
                // With no frame waiting but three expired, the worker stays until 500 ms have
                // passed without any answer. Nothing expires on TCP, so there it leaves as soon as
                // no live peer has a frame waiting. The drain limit ends both cases.
                if ((!waiting && (!owed || quiet)) || now > drainEnd)
                    break;
            }
            if (steady && sending) {
                // At most one round of the share per pass: a worker that has fallen several
                // periods behind still gets to read answers between rounds.
                for (std::size_t n = 0; n < share.size() && share[cursor]->due <= now; ++n) {
                    Peer& p = *share[cursor];
                    if (!p.dead)
                        Send(p, t);
                    // Counted from the planned moment, not from now, so a delay does not lower the
                    // rate: with a period of 1 s, a frame due at 5.00 and sent at 5.03 is followed
                    // by one due at 6.00. Dead peers move on too, which keeps the share in order
                    // of its send times.
                    p.due += std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(steadyPeriod));
                    cursor = (cursor + 1) % share.size();
                }
            }
            if (udp && now >= nextScan) {
                // A datagram unanswered in time is lost; the logger goes on with its next frame.
                // One the system did not take (a full send buffer) goes out on the next pass.
                // Looked at once a millisecond, not at every wake-up: the time-out is 200 ms,
                // and a scan of every logger at 150,000 answers a second would be most of what
                // this process does.
                nextScan = now + std::chrono::milliseconds(1);
                for (Peer* p : share) {
                    // The front is the oldest frame, so if it is still in time the others are too.
                    // One frame per peer is given up in each scan.
                    if (!p->waiting.empty() && now - p->waiting.front() > timeout) {
                        p->waiting.pop_front();
                        ++p->expired;
                        ++t.unanswered;
                    }
                    if (p->waiting.empty() && sending && !steady)
                        Send(*p, t);
                }
            }
            // Steady: the wait ends at the next logger's moment, to the microsecond (a wait of
            // 0 until then would spin a core for every worker).
            auto wait = std::chrono::nanoseconds(std::chrono::milliseconds(10));
            // A logger due in 3 ms gives a wait of 3 ms, an overdue one gives 0, and anything
            // further off is cut to 10 ms. The seconds field below can therefore stay 0.
            if (steady && sending)
                wait = std::clamp<Clock::duration>(share[cursor]->due - now, Clock::duration::zero(), wait);
            const timespec until{0, static_cast<long>(wait.count())};
            int n = ::epoll_pwait2(ep, events.data(), static_cast<int>(events.size()), &until, nullptr);
            for (int i = 0; i < n; ++i) {
                Peer& p = *static_cast<Peer*>(events[static_cast<std::size_t>(i)].data.ptr);
                ssize_t got = ::recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                // On a connected UDP socket a refusal only reports that an earlier datagram found
                // no open port; the socket remains usable, so the peer is not marked dead.
                if (got < 0 && (errno == EAGAIN || errno == EINTR || errno == ECONNREFUSED))
                    continue;
                if (got <= 0) {
                    // A peer that already died in Send is not counted as closed by the server. It
                    // leaves the epoll set because an ended stream stays readable and would wake
                    // every wait.
                    if (!p.dead)
                        ++t.closed;
                    p.dead = true;
                    ::epoll_ctl(ep, EPOLL_CTL_DEL, p.fd, nullptr);
                    continue;
                }
                lastAnswer = Clock::now();
                // An answer names no frame: it goes to the oldest frame still waiting, and only
                // with none waiting to one given up on (so a datagram lost for good never makes
                // the answers of the frames after it late).
                if (udp && p.waiting.empty() && p.expired > 0) {
                    --p.expired;
                    ++p.answered;
                    ++t.late;
                    continue;
                }
                // A datagram counts as one answer whatever its length, while TCP may split or join
                // answers. If 6 bytes come with two frames waiting, the first is answered and 2
                // bytes are kept; 2 more complete the second.
                p.partial += udp ? 4 : static_cast<int>(got);
                while (p.partial >= 4 && !p.waiting.empty()) {
                    p.partial -= 4;
                    const Clock::time_point at = Clock::now();
                    t.latencyUs.push_back(static_cast<float>(
                        std::chrono::duration<double, std::micro>(at - p.waiting.front()).count()));
                    p.waiting.pop_front();
                    ++p.answered;
                    ++t.answered;
                    // The clock is read anew for each answer, so one that comes after the end is
                    // counted as answered but not in the window, and brings no new frame.
                    if (at < end) {
                        ++t.inWindow;
                        if (!steady)
                            Send(p, t);
                    }
                }
                // Bytes that no frame was waiting for are dropped, or they would be credited to a
                // later frame.
                if (p.waiting.empty())
                    p.partial = 0;
            }
        }
        ::close(ep);
    }

    LoadReport Drive(double seconds, bool steady) {
        LoadReport report;
        std::vector<std::vector<Peer*>> shares(Workers);
        const Clock::time_point start = Clock::now();
        const std::size_t count = peers.size();
        // Each run starts without the frames left waiting by the last one. The frame count, the
        // answers since opening and the dead mark carry over.
        for (std::size_t i = 0; i < count; ++i) {
            Peer& p = peers[i];
            p.waiting.clear();
            p.partial = 0;
            p.expired = 0;
            // Spreads the first sends over one period, so that they do not come in a burst: four
            // peers with a period of 1 s start at 0, 0.25, 0.5 and 0.75 s.
            p.due = start + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>(steadyPeriod * static_cast<double>(i) / count));
            // Worker 0 gets peers 0, 4, 8 and so on. Dealing them in turn leaves every share
            // sorted by due time, which the cursor in Run relies on.
            shares[i % Workers].push_back(&p);
        }
        std::vector<Tally> tallies(Workers);
        std::vector<std::thread> threads;
        const Clock::time_point end =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        for (int w = 0; w < Workers; ++w)
            threads.emplace_back([&, w] { Run(shares[w], end, steady, tallies[w]); });
        for (auto& t : threads)
            t.join();
        // The latencies are pooled before a percentile is taken, since the percentiles of single
        // workers cannot be combined into one for the whole.
        std::vector<float> latency;
        for (auto& t : tallies) {
            latency.insert(latency.end(), t.latencyUs.begin(), t.latencyUs.end());
            report.sent += t.sent;
            report.answered += t.answered;
            report.unanswered += t.unanswered;
            report.late += t.late;
            report.inWindow += t.inWindow;
            report.closedByServer += t.closed;
        }
        // The time asked for, without the drain after it; it is the span that belongs to the
        // answers counted in the window.
        report.windowSeconds = seconds;
        report.p50Us = Percentile(latency, 0.5);
        report.p99Us = Percentile(latency, 0.99);
        for (const Peer& p : peers)
            report.held += p.fd >= 0 && !p.dead;
        return report;
    }

    // Connects one peer after another with blocking calls, so the time reported is that of all the
    // connects in sequence. A failed one is skipped: fewer peers may be held than asked for, with
    // gaps in their ids.
    LoadReport OpenTcp(int count, int firstId) {
        Close();
        udp = false;
        LoadReport report;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < count; ++i) {
            Peer p;
            p.id = firstId + i;
            p.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            int on = 1;
            ::setsockopt(p.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            if (p.fd < 0 || ::connect(p.fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
                if (p.fd >= 0)
                    ::close(p.fd);
                continue;
            }
            // Only now, as connect had to block until the connection stood, while a send during a
            // run must not hold up the worker's other peers.
            NonBlocking(p.fd);
            peers.push_back(std::move(p));
        }
        report.openSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        report.held = static_cast<int32_t>(peers.size());
        return report;
    }

    LoadReport OpenUdp(int count, int firstId) {
        Close();
        udp = true;
        for (int i = 0; i < count; ++i) {
            Peer p;
            p.id = firstId + i;
            p.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            // For UDP this sends nothing; it fixes the address, so send needs none and only
            // datagrams from the target are received. The number held therefore says nothing about
            // a server being there.
            if (p.fd < 0 || ::connect(p.fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
                if (p.fd >= 0)
                    ::close(p.fd);
                continue;
            }
            peers.push_back(std::move(p));
        }
        LoadReport report;
        report.held = static_cast<int32_t>(peers.size());
        return report;
    }

    // Every logger connects at the same moment and sends one frame as soon as it is connected.
    LoadReport AllAtOnce(int count, int firstId) {
        Close();
        udp = false;
        LoadReport report;
        int ep = ::epoll_create1(EPOLL_CLOEXEC);
        const Clock::time_point start = Clock::now();
        // These connects are only begun: a non-blocking one normally returns before the connection
        // stands, and the socket turning writable tells when it is finished.
        for (int i = 0; i < count; ++i) {
            Peer p;
            p.id = firstId + i;
            p.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            int on = 1;
            ::setsockopt(p.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            ::connect(p.fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
            peers.push_back(std::move(p));
        }
        // A second pass, because the vector may move its peers while it grows and epoll keeps
        // their addresses.
        for (Peer& p : peers) {
            epoll_event e{};
            e.events = EPOLLOUT | EPOLLIN;
            e.data.ptr = &p;
            ::epoll_ctl(ep, EPOLL_CTL_ADD, p.fd, &e);
        }
        Tally t;
        int done = 0;
        std::vector<epoll_event> events(512);
        char buffer[256];
        while (done < count && Clock::now() - start < DrainLimit) {
            int n = ::epoll_wait(ep, events.data(), static_cast<int>(events.size()), 10);
            for (int i = 0; i < n; ++i) {
                Peer& p = *static_cast<Peer*>(events[static_cast<std::size_t>(i)].data.ptr);
                // The first time the socket is writable the frame goes out and the watch is cut to
                // reading; a connected socket is writable nearly all the time and would end every
                // wait at once.
                if ((events[static_cast<std::size_t>(i)].events & EPOLLOUT) && p.next == 0) {
                    Send(p, t);
                    epoll_event e{};
                    e.events = EPOLLIN;
                    e.data.ptr = &p;
                    ::epoll_ctl(ep, EPOLL_CTL_MOD, p.fd, &e);
                    continue;
                }
                ssize_t got = ::recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                // Only the first bytes from a peer count, so an answer that comes in two pieces
                // does not raise the number of finished loggers twice.
                if (got > 0 && p.answered == 0) {
                    p.answered = 1;
                    p.waiting.clear();
                    ++done;
                    ++t.answered;
                }
            }
        }
        report.openSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        report.answered = t.answered;
        report.sent = t.sent;
        report.held = static_cast<int32_t>(peers.size());
        ::close(ep);
        return report;
    }
};

Loggers::Loggers() : m_state(std::make_unique<State>()) {}

Loggers::~Loggers() {
    m_state->Close();
}

LoadReport Loggers::Handle(const LoadRequest& request, std::vector<int32_t>& answered) {
    State& s = *m_state;
    LoadReport report;
    // A request with port 0 keeps the target set by an earlier one.
    if (request.port)
        s.target = Loopback(request.port);
    s.answerTimeoutMs = request.answerTimeoutMs;
    switch (request.kind) {
    case LoadRequest::OpenTcp:
        report = s.OpenTcp(request.count, request.firstId);
        break;
    case LoadRequest::OpenUdp:
        report = s.OpenUdp(request.count, request.firstId);
        break;
    case LoadRequest::ClosedLoop:
        report = s.Drive(request.seconds, false);
        break;
    case LoadRequest::Steady:
        // The rate is in frames per second for each logger and must not be 0.
        s.steadyPeriod = 1.0 / request.rate;
        report = s.Drive(request.seconds, true);
        break;
    case LoadRequest::AllAtOnce:
        report = s.AllAtOnce(request.count, request.firstId);
        break;
    case LoadRequest::Close:
    case LoadRequest::Quit:
        break;
    }
    // One number per peer, in the order of opening and counted since then, late answers included.
    // They are taken before the peers are closed, so a Close request still returns the final
    // counts.
    answered.clear();
    for (const Peer& p : s.peers)
        answered.push_back(p.answered);
    if (request.kind == LoadRequest::Close || request.kind == LoadRequest::Quit)
        s.Close();
    return report;
}

} // namespace bench
