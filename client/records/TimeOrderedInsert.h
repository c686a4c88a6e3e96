// The rule by which every chart and element point list of the client takes one new entry:
// above the limit the oldest entry (the head) goes first, whatever becomes of the new one;
// then the list, oldest first, is walked from its newest end, and the entry goes right after
// the first one with a smaller key, is dropped when one with an equal key comes first, or goes
// to the head when every entry is newer. So a list holds at most limit + 1 entries and never
// two with one key.
#pragma once

#include <cstddef>
#include <iterator>
#include <list>
#include <string>

// keyOf(entry) gives the entry's sort key (a text compared as bytes). True when stored.
template <class T, class KeyOf>
bool InsertTimeOrdered(std::list<T>& list, const T& entry, std::size_t limit, KeyOf keyOf) {
    if (list.size() > limit)
        list.pop_front();
    if (list.empty()) {
        list.push_back(entry);
        return true;
    }
    const std::string key = keyOf(entry);
    for (auto it = list.end(); it != list.begin();) {
        --it;
        const std::string other = keyOf(*it);
        if (other < key) {
            list.insert(std::next(it), entry);
            return true;
        }
        if (other == key)
            return false;
    }
    list.push_front(entry);
    return true;
}
