// The frame parser's address-book test, kept in a file of its own so that a test may link the
// parser with a stand-in of its own. Every frame asks it, from every link thread at once: it
// looks the ID up in a hashed copy of the book's IDs, made again only when the book changed,
// instead of walking the book under its lock.
#include "client/book/AddressBook.h"
#include "client/link/DeviceFrame.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace {
// A hash of its own: the standard one makes small sets search from end to end instead.
struct IdHash {
    std::size_t operator()(const std::string& id) const noexcept { return std::hash<std::string_view>{}(id); }
};
struct BookIds {
    uint64_t version = 0;
    std::unordered_set<std::string, IdHash> ids;
};
// A plain lock, not std::atomic<std::shared_ptr>: it is taken only when the book changed, and
// the race detector can see it.
std::mutex g_BookIdsMutex;
std::shared_ptr<const BookIds> g_BookIds;

std::shared_ptr<const BookIds> SharedBookIds() {
    std::lock_guard lock(g_BookIdsMutex);
    return g_BookIds;
}
} // namespace

bool DeviceBookHoldsId(const std::string& deviceId) {
    // Each thread keeps the copy it last used, so a look-up touches no shared counter at all
    // while the book stays as it is.
    thread_local std::shared_ptr<const BookIds> ids;
    if (!ids || ids->version != g_DeviceBook.Version())
        ids = SharedBookIds();
    if (!ids || ids->version != g_DeviceBook.Version()) {
        auto fresh = std::make_shared<BookIds>();
        {
            auto book = std::as_const(g_DeviceBook).Lock();
            fresh->version = g_DeviceBook.Version(); // changes bump it before they unlock
            fresh->ids.insert(book->Id.begin(), book->Id.end());
        }
        {
            std::lock_guard lock(g_BookIdsMutex);
            g_BookIds = fresh;
        }
        ids = std::move(fresh);
    }
    return ids->ids.count(deviceId) > 0;
}
