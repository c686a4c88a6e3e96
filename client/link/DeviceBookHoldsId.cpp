// The frame parser's address-book test, kept in a file of its own so that a test may link the
// parser with a stand-in of its own.
#include "client/book/AddressBook.h"
#include "client/link/DeviceFrame.h"

bool DeviceBookHoldsId(const std::string& deviceId) {
    auto book = g_DeviceBook.Lock();
    for (const std::string& id : book->Id) {
        if (id == deviceId)
            return true;
    }
    return false;
}
