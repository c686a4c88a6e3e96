/*
 * Keeps the ids and the list indexes of the registered elements in two vectors that run in step:
 * position i of both belongs to one element. Registering appends to both and unregistering erases
 * from both, so neither may be changed alone. The two functions at the end work on the history
 * list behind an index and take LiveDataMutex for it.
 */
#include "client/hmi/HmiRegistry.h"

#include "client/hmi/ElementText.h"
#include "client/records/PointLists.h"

#include <algorithm>
#include <mutex>

std::vector<std::string> HmiElementIds;
std::vector<int> HmiElementListIndexes;
bool HmiPageLoading = false;

namespace {

// The given index when it is inside the store and free, else the lowest free one; -1 when none.
int FreeListIndex(int wanted) {
    if (wanted >= 0 && wanted < ElementListCount && !HmiListIndexInUse(wanted))
        return wanted;
    for (int i = 0; i < ElementListCount; ++i)
        if (!HmiListIndexInUse(i))
            return i;
    return -1;
}

bool IdInUse(const std::string& id) {
    return std::find(HmiElementIds.begin(), HmiElementIds.end(), id) != HmiElementIds.end();
}

} // namespace

bool HmiListIndexInUse(int listIndex) {
    return std::find(HmiElementListIndexes.begin(), HmiElementListIndexes.end(), listIndex) !=
           HmiElementListIndexes.end();
}

bool AllocateHmiElementId(std::string& id, int& listIndex) {
    const int index = [] {
        int n = 10001;
        while (IdInUse(std::to_string(n)))
            ++n;
        return n;
    }();
    const std::string text = std::to_string(index);
    // Id 10001 ends in 001 and asks for list 1. Id 10300 asks for 300, past the last index 299,
    // and gets the lowest free list.
    const int free = FreeListIndex(ElementInt(text.substr(text.size() - 3)));
    if (free < 0)
        return false;
    id = text;
    listIndex = free;
    HmiElementIds.push_back(id);
    HmiElementListIndexes.push_back(listIndex);
    return true;
}

bool RegisterHmiElement(const std::string& id, int& listIndex) {
    const int free = FreeListIndex(listIndex);
    if (free < 0)
        return false;
    // The caller's index may change here, so the element has to go on with the value handed back,
    // or it would read another element's list.
    listIndex = free;
    HmiElementIds.push_back(id);
    HmiElementListIndexes.push_back(listIndex);
    return true;
}

void UnregisterHmiElement(const std::string& id, int listIndex) {
    for (std::size_t i = 0; i < HmiElementIds.size() && i < HmiElementListIndexes.size(); ++i) {
        if (HmiElementIds[i] == id && HmiElementListIndexes[i] == listIndex) {
            HmiElementIds.erase(HmiElementIds.begin() + static_cast<std::ptrdiff_t>(i));
            HmiElementListIndexes.erase(HmiElementListIndexes.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void ClearElementHistory(int listIndex) {
    LiveDataList* list = ElementPointList(listIndex);
    if (!list)
        return;
    std::lock_guard lock(LiveDataMutex);
    list->clear();
}

void DropOldestElementPoint(int listIndex) {
    LiveDataList* list = ElementPointList(listIndex);
    if (!list)
        return;
    // The test and the removal share one lock, so no other holder of the mutex can empty the list
    // in between.
    std::lock_guard lock(LiveDataMutex);
    if (!list->empty())
        list->pop_front();
}
