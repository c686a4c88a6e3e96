#include "centre/store/StoreFeeder.h"

#include "centre/log/LogRecords.h"
#include "centre/store/LoggedRecords.h"
#include "platform/system/System.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace centre {

namespace {
// After a round the feeder gathers for a moment: a busy log gives transactions of many frames.
constexpr auto kGather = std::chrono::milliseconds(20);
// A store that failed is tried again after this long.
constexpr auto kRetry = std::chrono::seconds(1);
// And the folder is looked at now and then without a poke (a log written by another run).
constexpr auto kIdle = std::chrono::seconds(2);

bool IsDayFileName(const std::string& name) {
    return name.size() == 18 && name.compare(0, 10, "Data_logs_") == 0 && name.compare(14, 4, ".txt") == 0;
}

std::vector<std::string> DayFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir))
            if (IsDayFileName(entry->d_name))
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}
} // namespace

StoreFeeder::StoreFeeder(RecordStore& store) : m_store(store), m_name(HostName()) {}

StoreFeeder::~StoreFeeder() {
    Stop();
}

std::string StoreFeeder::HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0])
        return "localhost";
    return name;
}

void StoreFeeder::SetSourceName(const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_name = name.empty() ? HostName() : name;
}

void StoreFeeder::SetFolder(const std::string& folder) {
    {
        std::lock_guard lock(m_mutex);
        m_folder = folder;
        ++m_pokes;
    }
    m_wake.notify_one();
}

bool StoreFeeder::Start(WorkerSet& threads) {
    {
        std::lock_guard lock(m_mutex);
        if (m_running)
            return true;
        m_running = true;
        m_stopping = false;
    }
    if (threads.Start([this] { Run(); }))
        return true;
    std::lock_guard lock(m_mutex);
    m_running = false;
    return false;
}

void StoreFeeder::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
}

void StoreFeeder::Poke() {
    {
        std::lock_guard lock(m_mutex);
        ++m_pokes;
    }
    m_wake.notify_one();
}

bool StoreFeeder::WaitCaughtUp(int ms) {
    std::unique_lock lock(m_mutex);
    const uint64_t wanted = ++m_pokes;
    m_wake.notify_one();
    return m_roundDone.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_caughtUpTo >= wanted; });
}

FeederHealth StoreFeeder::Health() const {
    std::lock_guard lock(m_mutex);
    return m_health;
}

void StoreFeeder::Run() {
    ::pthread_setname_np(::pthread_self(), "centre store");
    // The loggers' answers come first: the store is filled behind the log, so under load it
    // yields the cores to the connections' loops and catches up when they have room.
    const auto self = static_cast<id_t>(::gettid());
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, self, std::min(nice + 10, 19));
    for (;;) {
        std::string folder, source;
        uint64_t pokes;
        bool stopping;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, m_health.failing ? kRetry : kIdle,
                            [this] { return m_stopping || m_pokes != m_pokesSeen; });
            stopping = m_stopping;
            pokes = m_pokesSeen = m_pokes;
            folder = m_folder;
            source = m_name + ":" + m_folder;
            m_health.source = source;
        }
        m_storedAny = false;
        const bool stored = !folder.empty() && Round(folder, source);
        // Caught up: the room of a busy spell goes back until the log is busy again.
        if (stored && !m_storedAny) {
            m_records.Release();
            std::string().swap(m_buffer);
        }
        {
            std::lock_guard lock(m_mutex);
            if (stored || folder.empty())
                m_caughtUpTo = pokes;
            if (stored) {
                m_health.failing = false;
                m_health.error = StoreError::None;
            }
            m_health.caughtUp = stored;
        }
        m_roundDone.notify_all();
        if (stopping) {
            std::lock_guard lock(m_mutex);
            m_running = false;
            return;
        }
        if (stored)
            std::this_thread::sleep_for(kGather);
        else
            std::this_thread::sleep_for(kRetry / 10);
    }
}

bool StoreFeeder::Round(const std::string& folder, const std::string& source) {
    if (!m_loaded || source != m_loadedSource) {
        std::vector<LogPosition> positions;
        StoreStatus status = m_store.Positions(source, positions);
        if (!status) {
            std::lock_guard lock(m_mutex);
            m_health.failing = true;
            m_health.error = status.error;
            m_health.errorText = status.text;
            return false;
        }
        m_files.clear();
        for (const LogPosition& p : positions)
            m_files[p.file] = {p.offset, p.fileTime};
        m_loadedSource = source;
        m_loaded = true;
    }
    for (const std::string& name : DayFiles(folder))
        if (!FeedFile(folder, source, name)) {
            // What the store holds is read anew: a failed commit may have gone through.
            m_loaded = false;
            return false;
        }
    return true;
}

bool StoreFeeder::FeedFile(const std::string& folder, const std::string& source, const std::string& name) {
    const std::string path = plat::JoinPath(folder, name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true; // gone meanwhile: nothing to store
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    FileState& state = m_files[name];
    for (;;) {
        struct stat info {};
        if (::fstat(fd, &info) != 0)
            return true;
        const auto size = static_cast<uint64_t>(info.st_size);
        // A file shorter than the store's place in it, or whose first record is another, is a
        // new file of an old name (a year on, or the operator moved the old one away).
        const int64_t first = size > 0 ? FirstRecordTime(path) : 0;
        if (size < state.offset || (state.fileTime != 0 && first != 0 && first != state.fileTime)) {
            state = {};
        }
        if (state.fileTime == 0)
            state.fileTime = first;
        if (size <= state.offset)
            return true;
        const std::size_t want =
            static_cast<std::size_t>(std::min<uint64_t>(size - state.offset, m_batchBytes));
        m_buffer.resize(want);
        const ssize_t got = ::pread(fd, m_buffer.data(), want, static_cast<off_t>(state.offset));
        if (got <= 0)
            return true;
        RecordBatch& records = m_records;
        records.clear();
        uint64_t frames = 0, unparsed = 0;
        const std::size_t read =
            ReadLogRecords(std::string_view(m_buffer.data(), static_cast<std::size_t>(got)),
                           [&](std::string_view arrival, std::string_view text) {
                               switch (RecordsOfLogged(arrival, text, records)) {
                               case LoggedKind::Stored:
                                   ++frames;
                                   break;
                               case LoggedKind::Unparsed:
                                   ++unparsed;
                                   break;
                               case LoggedKind::NotFrame:
                                   break;
                               }
                           });
        if (read == 0) {
            // A record longer than a batch would never come whole: it is read in one go.
            if (static_cast<std::size_t>(got) == m_batchBytes && size - state.offset > m_batchBytes) {
                m_batchBytes *= 2;
                continue;
            }
            return true; // the rest of a record is still being written
        }
        const LogPosition upTo{name, state.offset + read, state.fileTime};
        const StoreStatus status = m_store.AppendRecords(source, records.Records(), upTo);
        std::lock_guard lock(m_mutex);
        if (!status) {
            m_health.failing = true;
            m_health.error = status.error;
            m_health.errorText = status.text;
            return false;
        }
        m_health.failing = false;
        m_health.error = StoreError::None;
        m_health.framesStored += frames;
        m_health.recordsStored += records.size();
        m_health.framesUnparsed += unparsed;
        state.offset = upTo.offset;
        m_storedAny = true;
    }
}

} // namespace centre
