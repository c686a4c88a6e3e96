#pragma once

// The connections a store reads with, kept open between requests: the service's workers each
// take one, and a burst's extra ones close when given back.

#include "centre/store/RecordStore.h"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace centre {

template <class Connection> class ReaderPool {
public:
    using Opener = std::function<std::unique_ptr<Connection>(StoreStatus&)>;

    explicit ReaderPool(Opener open) : m_open(std::move(open)) {}

    // Runs `read` on a free reader (opened when none is); a reader that broke is not kept.
    StoreStatus With(const std::function<StoreStatus(Connection&)>& read) {
        StoreStatus status;
        auto reader = Take(status);
        if (!reader)
            return status;
        status = read(*reader);
        GiveBack(std::move(reader));
        return status;
    }

private:
    static constexpr std::size_t kKept = 8;

    std::unique_ptr<Connection> Take(StoreStatus& status) {
        {
            std::lock_guard lock(m_mutex);
            while (!m_readers.empty()) {
                auto reader = std::move(m_readers.back());
                m_readers.pop_back();
                if (!reader->Broken())
                    return reader;
            }
        }
        return m_open(status);
    }

    void GiveBack(std::unique_ptr<Connection> reader) {
        std::lock_guard lock(m_mutex);
        if (reader && !reader->Broken() && m_readers.size() < kKept)
            m_readers.push_back(std::move(reader));
    }

    Opener m_open;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_readers;
};

} // namespace centre
