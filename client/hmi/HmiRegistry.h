// The ids and history lists of every HMI element that exists, in all ten profiles: an element's
// id names its section in its class's element file and is its window's control id; its list
// index picks its list of LiveDataHistory. UI thread only.
//
// No two elements share a list, and no element is given an index outside the store's 300
// lists: an id whose last three digits are past the store or already taken, and a stored
// LIST_INDEX that is, get the lowest free list instead; with all 300 lists taken the element
// is refused.
#pragma once

#include <string>
#include <vector>

// Element ids in order of registration, and beside each the list index it holds.
extern std::vector<std::string> HmiElementIds;
extern std::vector<int> HmiElementListIndexes;
// Set while a stored page is loaded: element constructors then take no id of their own.
extern bool HmiPageLoading;

// Sets HmiPageLoading for a scope and always clears it again, also when a load stops early.
class HmiPageLoadingScope {
public:
    HmiPageLoadingScope() : m_previous(HmiPageLoading) { HmiPageLoading = true; }
    ~HmiPageLoadingScope() { HmiPageLoading = m_previous; }
    HmiPageLoadingScope(const HmiPageLoadingScope&) = delete;
    HmiPageLoadingScope& operator=(const HmiPageLoadingScope&) = delete;

private:
    bool m_previous;
};

// The first id from "10001" up that no element holds, registered with its list index (the id's
// last three digits when that list is free). False, nothing registered, when every list is
// taken.
bool AllocateHmiElementId(std::string& id, int& listIndex);
// Registers a stored element. `listIndex` is its LIST_INDEX as read; it is replaced by a free
// index when it is outside the store or held by another element. False when no list is free:
// the element is not to be created.
bool RegisterHmiElement(const std::string& id, int& listIndex);
// Removes the one registration of this id with this index (a second element of the same id,
// from another class's file, keeps its own).
void UnregisterHmiElement(const std::string& id, int listIndex);
// Empties the element's list of LiveDataHistory under LiveDataMutex; an index outside the
// store is ignored.
void ClearElementHistory(int listIndex);
// Removes the oldest point of the element's list under LiveDataMutex: the gauges and the text
// element shorten their lists one point per refresh.
void DropOldestElementPoint(int listIndex);
// True when an element holds the list.
bool HmiListIndexInUse(int listIndex);
