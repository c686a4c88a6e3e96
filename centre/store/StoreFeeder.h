// Fills the store from the daily log, on a thread of its own: woken after each write of the
// log (never on a connection's thread), it reads every day file of the log folder from where
// the store has caught up in it, and stores what it read together with the new position in one
// transaction. So after a crash or a restart it goes on where the store stands, and every logged
// frame is stored exactly once. A store that fails is tried again; the log is never held back.
#pragma once

#include "centre/store/RecordBatch.h"
#include "centre/store/RecordStore.h"
#include "platform/ui/WorkerSet.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace centre {

struct FeederHealth {
    bool failing = false; // the last try to store failed
    StoreError error = StoreError::None;
    std::string errorText;     // what the database said
    uint64_t framesStored = 0; // since start, caught up ones included
    uint64_t recordsStored = 0;
    uint64_t framesUnparsed = 0; // frames that give no record: they stay in the log only
    bool caughtUp = false;       // the last round found nothing more to store
    std::string source;
};

class StoreFeeder {
public:
    explicit StoreFeeder(RecordStore& store);
    ~StoreFeeder();
    StoreFeeder(const StoreFeeder&) = delete;
    StoreFeeder& operator=(const StoreFeeder&) = delete;

    // The name of this centre in a shared store; a log source is "<name>:<log folder>".
    void SetSourceName(const std::string& name);
    // Any thread; the folder holds from the next round on.
    void SetFolder(const std::string& folder);
    // How many bytes of the log one transaction takes at most.
    void SetBatchBytes(std::size_t bytes) { m_batchBytes = bytes; }

    bool Start(WorkerSet& threads);
    // Stores what the log holds now, then lets the thread end.
    void Stop();
    // Any thread, cheap: the log was written.
    void Poke();
    // Waits until what the log held when called is stored (true), or `ms` passed.
    bool WaitCaughtUp(int ms);

    FeederHealth Health() const;
    // The default name of this centre: the host's name.
    static std::string HostName();

private:
    struct FileState {
        uint64_t offset = 0;
        int64_t fileTime = 0;
    };
    void Run();
    // One pass over the folder; false when the store failed.
    bool Round(const std::string& folder, const std::string& source);
    bool FeedFile(const std::string& folder, const std::string& source, const std::string& name);

    RecordStore& m_store;
    // 1 MiB of log is some 3,000 records, whose room the feeder keeps while the log is busy.
    std::size_t m_batchBytes = 1 << 20;

    mutable std::mutex m_mutex; // guards the members below
    std::condition_variable m_wake;
    std::condition_variable m_roundDone;
    std::string m_name;
    std::string m_folder;
    bool m_running = false;
    bool m_stopping = false;
    uint64_t m_pokes = 0;      // pokes so far
    uint64_t m_pokesSeen = 0;  // those seen by the start of the last round
    uint64_t m_caughtUpTo = 0; // pokes before the last round that left nothing to store
    FeederHealth m_health;

    // The feeder's thread alone: where the store stands in each file of `m_loadedSource`.
    std::string m_loadedSource;
    bool m_loaded = false;
    std::map<std::string, FileState> m_files;
    std::string m_buffer;
    RecordBatch m_records;    // a transaction's, written over by the next
    bool m_storedAny = false; // in the last round
};

} // namespace centre
