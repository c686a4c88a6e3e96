/*
 * Keeps two XML address books, one of devices and one of their channel names, both as files and as
 * in-memory copies that lookups read. The Load functions build a new copy with WalkRecords and
 * swap it in whole. The Add, Modify and Delete functions take g_WriterMutex, change a freshly
 * loaded document, write it out and reload the copy, so memory follows the file even when a change
 * fails. The file paths must be set before loading or writing, since an empty path makes both
 * fail. Records are read by attribute position, so the order in which attributes are written is
 * part of the file format.
 */
#include "client/book/AddressBook.h"

#include "platform/system/System.h"
#include "platform/ui/Prompt.h"
#include "shared/xml/XmlDocument.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <utility>

Guarded<DeviceBook> g_DeviceBook;
Guarded<ChannelBook> g_ChannelBook;
Guarded<DeviceChannelNames> g_SelectedChannelNames;
Guarded<std::vector<std::string>> g_AnalogNameList;
Guarded<std::vector<std::string>> g_DigitalNameList;
Guarded<std::vector<std::string>> g_PulseNameList;
Guarded<std::vector<std::string>> g_RelayNameList;
Guarded<std::string> g_DeviceBookPath;
Guarded<std::string> g_ChannelBookPath;

namespace {

const char* const RootName = "HEALTHCHECK";
const char* const RecordName = "Records";
const char* const IdExists = "Device ID already exists.";
const char* const IdMissing = "The ID is not exist !";

// One writer at a time reads, changes and writes a file, so two writers never lose each
// other's change.
std::mutex g_WriterMutex;

// Returns a copy, so the path's lock is not held during the file work that follows.
std::string PathOf(Guarded<std::string>& path) {
    return path.With([](std::string& p) { return p; });
}

void ShowMessage(const char* text) {
    plat::MessageBox(nullptr, text);
}

// The value of the attribute at `position`, found by the name that stands there.
std::string AttributeAt(const CXmlDocument& doc, int position) {
    // A row with fewer attributes gives an empty name here, and so an empty value rather than an
    // error.
    const std::string name = doc.GetAttributeName(position);
    return name.empty() ? std::string() : doc.GetAttribute(name);
}

// The encodings the two files declared at their last load; a file that is not there yet will be
// written declaring ISO-8859-1.
std::atomic<plat::TextEncoding> g_DeviceBookEncoding{plat::TextEncoding::Latin1};
std::atomic<plat::TextEncoding> g_ChannelBookEncoding{plat::TextEncoding::Latin1};

// Walks the Records children of the root of a loaded document; `visit` returns false to stop.
// False when the file does not load or has no root. `encoding`, when given, takes what the file
// declares (ISO-8859-1 when it does not load).
bool WalkRecords(const std::string& path, const std::function<bool(CXmlDocument&)>& visit,
                 std::atomic<plat::TextEncoding>* encoding = nullptr) {
    // Set before anything can fail, so a failed load does not leave the encoding of an earlier
    // file behind.
    if (encoding)
        *encoding = plat::TextEncoding::Latin1;
    if (path.empty())
        return false;
    CXmlDocument doc;
    if (!doc.LoadFile(path))
        return false;
    if (encoding)
        *encoding = plat::DeclaredTextEncoding(doc.GetDeclaredEncoding());
    if (!doc.FindElement(RootName) || !doc.EnterElement())
        return false;
    // Each find moves on to the next Records sibling. The result stays true when `visit` stops
    // early or there are no records at all; it tells only that the root was reached.
    while (doc.FindElement(RecordName)) {
        if (!visit(doc))
            break;
    }
    return true;
}

bool FileHasId(const std::string& path, const std::string& id) {
    // A row without an ID, as a hand-edited file may hold, names no logger.
    if (id.empty())
        return false;
    bool found = false;
    WalkRecords(path, [&](CXmlDocument& doc) {
        // Stops at the first match. The answer comes from the file on disk, not from the loaded
        // book, so it also sees changes made since the last load.
        found = AttributeAt(doc, 0) == id;
        return !found;
    });
    return found;
}

// The attribute value of a password: as it stands in the file when it could not be opened or
// still opens to the same password (an Edit that changes nothing changes no byte), else sealed
// anew.
std::string StoredPassword(const std::string& password, const std::string& inFile) {
    // Text that is still sealed because it could not be opened is not compared with the file; it
    // goes straight to StoredSecret.
    std::string plain;
    if (!plat::IsUnopenedSecret(password) && plat::IsSealed(inFile) && plat::UnsealSecret(inFile, plain) &&
        plain == password)
        return inFile;
    return plat::StoredSecret(password);
}

// A file that holds nothing: not there, or of no bytes.
bool IsMissing(const std::string& path) {
    std::string bytes;
    // An empty path counts as not missing, and so does a file that exists but cannot be read.
    // OpenForWriting relies on this to refuse both instead of starting a new document.
    return !path.empty() && (!plat::FileExists(path) || (plat::ReadFile(path, bytes) && bytes.empty()));
}

// An existing file, loaded and positioned inside its root.
bool OpenExisting(const std::string& path, CXmlDocument& doc) {
    return !path.empty() && doc.LoadFile(path) && doc.FindElement(RootName) && doc.EnterElement();
}

// The file as an adding writer starts from: positioned inside the root. A missing (or empty)
// file starts a new document; a file that exists but does not load, or has no root, is left
// alone.
bool OpenForWriting(const std::string& path, CXmlDocument& doc) {
    if (OpenExisting(path, doc))
        return true;
    if (!IsMissing(path))
        return false;
    // The failed attempt above may have left something in the document, so it starts again from an
    // empty one.
    doc = CXmlDocument();
    doc.AddProcessingInstruction("xml");
    doc.SetAttribute(doc.GetCurrentPosition(), "version", "1.0");
    // Matches the Latin1 value that WalkRecords reports for a file that does not load.
    doc.SetAttribute(doc.GetCurrentPosition(), "encoding", "ISO-8859-1");
    return doc.AddElement(RootName, "", 0) && doc.EnterElement();
}

// Moves to the first Records child whose first attribute equals `id`.
bool FindRecord(CXmlDocument& doc, const std::string& id) {
    // Searches onward from the current position, so the document must have just been opened inside
    // its root. On success it stays on the record, which is what the callers then change or
    // remove. Later rows with the same ID are not reached.
    while (doc.FindElement(RecordName)) {
        if (AttributeAt(doc, 0) == id)
            return true;
    }
    return false;
}

bool Save(const std::string& path, CXmlDocument& doc) {
    // Undoes the EnterElement of OpenExisting or OpenForWriting before the whole document is
    // written.
    doc.LeaveElement();
    return plat::WriteFileAtomic(path, doc.GetText());
}

// Sets both password attributes sealed; false (and nothing set) when sealing fails, since a
// password is never stored in the clear.
bool SetPasswords(CXmlDocument& doc, const std::string& setupPassword, const std::string& enquiryPassword) {
    // Both values are worked out before either is set, so a failure to seal the second does not
    // leave the record with only the first one changed.
    const std::string setup = StoredPassword(setupPassword, doc.GetAttribute("SetupPassword"));
    const std::string enquiry = StoredPassword(enquiryPassword, doc.GetAttribute("EnquiryPassword"));
    if (!plat::IsSealed(setup) || !plat::IsSealed(enquiry))
        return false;
    const int e = doc.GetCurrentPosition();
    return doc.SetAttribute(e, "SetupPassword", setup) && doc.SetAttribute(e, "EnquiryPassword", enquiry);
}

bool FindChannelRow(const std::string& id, DeviceChannelNames& names) {
    auto book = g_ChannelBook.Lock();
    for (std::size_t i = 0; i < book->Count(); ++i) {
        if (book->Id[i] == id) {
            // The row is copied out while the book is locked, so the caller can take another lock
            // afterwards without holding two. `names` stays untouched when the ID is not found.
            names = {book->Id[i], book->AnalogNames[i], book->DigitalNames[i], book->PulseNames[i],
                     book->RelayNames[i]};
            return true;
        }
    }
    return false;
}

// The member pointer picks which column to read; the columns run in parallel, so the index found
// in Id fits it too. An unknown ID gives an empty string, just as an empty field does.
std::string DeviceColumn(const std::string& id, std::vector<std::string> DeviceBook::*column) {
    auto book = std::as_const(g_DeviceBook).Lock();
    for (std::size_t i = 0; i < book->Count(); ++i) {
        if (book->Id[i] == id)
            return ((*book).*column)[i];
    }
    return std::string();
}

} // namespace

std::string GetProgramFolder() {
    return plat::GetExeFolder();
}

void SetDeviceBookFile(std::string& folder, const std::string& fileName) {
    // `folder` is an output: whatever the caller passed is replaced by the program folder. Only
    // the path is set here, and the book itself changes at the next load.
    folder = GetProgramFolder();
    g_DeviceBookPath.With([&](std::string& p) { p = plat::JoinPath(folder, fileName); });
}

void SetChannelBookFile(std::string& folder, const std::string& fileName) {
    folder = GetProgramFolder();
    g_ChannelBookPath.With([&](std::string& p) { p = plat::JoinPath(folder, fileName); });
}

void LoadDeviceBook() {
    DeviceBook book;
    // The result is not used: when the file does not load, no row is visited and the device book
    // becomes empty.
    WalkRecords(
        PathOf(g_DeviceBookPath),
        [&](CXmlDocument& doc) {
            // Positions 0 to 6 are ID, Name, DataType, SetupPassword, EnquiryPassword, DeviceIP
            // and DevicePort, in the order AddDeviceBookEntry writes them.
            std::array<std::string, 7> v;
            for (int i = 0; i < 7; ++i)
                v[static_cast<std::size_t>(i)] = AttributeAt(doc, i);
            if (v[0].empty())
                return true; // a row without an ID would admit frames that carry none
            // Every column gets one value per accepted row, which keeps them the same length;
            // lookups use one index for all of them.
            book.Id.push_back(v[0]);
            book.Name.push_back(v[1]);
            book.DataType.push_back(v[2]);
            // A password this user's key cannot open stays the sealed text (IsUnopenedPassword).
            book.SetupPassword.push_back(plat::OpenStoredSecret(v[3]));
            book.EnquiryPassword.push_back(plat::OpenStoredSecret(v[4]));
            book.DeviceIp.push_back(v[5]);
            book.DevicePort.push_back(v[6]);
            return true;
        },
        &g_DeviceBookEncoding);
    // Swapped in only when complete, so readers see the old book or the new one, not a half-filled
    // one.
    g_DeviceBook.With([&](DeviceBook& b) { b = std::move(book); });
}

void LoadChannelBook() {
    ChannelBook book;
    // `read` tells a file that loaded but has no rows (true) from one that could not be read
    // (false).
    book.read = WalkRecords(
        PathOf(g_ChannelBookPath),
        [&](CXmlDocument& doc) {
            if (AttributeAt(doc, 0).empty())
                return true;
            book.Id.push_back(AttributeAt(doc, 0));
            book.AnalogNames.push_back(AttributeAt(doc, 1));
            book.DigitalNames.push_back(AttributeAt(doc, 2));
            book.PulseNames.push_back(AttributeAt(doc, 3));
            book.RelayNames.push_back(AttributeAt(doc, 4));
            return true;
        },
        &g_ChannelBookEncoding);
    g_ChannelBook.With([&](ChannelBook& b) { b = std::move(book); });
}

plat::TextEncoding DeviceBookEncoding() {
    return g_DeviceBookEncoding.load();
}

plat::TextEncoding ChannelBookEncoding() {
    return g_ChannelBookEncoding.load();
}

bool IsUnopenedPassword(const std::string& password) {
    return plat::IsUnopenedSecret(password);
}

std::string DeviceBookReadProblem() {
    const std::string path = PathOf(g_DeviceBookPath);
    // No path or no file yet is a normal start, not a problem; an empty result means there is
    // nothing to report.
    if (path.empty() || IsMissing(path))
        return std::string();
    CXmlDocument doc;
    if (!doc.LoadFile(path))
        return path + " could not be read (" + doc.GetResult() + ")";
    if (!doc.FindElement(RootName))
        return path + " has no " + RootName + " element";
    return std::string();
}

std::vector<DeviceBookRowProblem> DeviceBookRowProblems() {
    std::vector<DeviceBookRowProblem> problems;
    int row = 0;
    WalkRecords(PathOf(g_DeviceBookPath), [&](CXmlDocument& doc) {
        // Counts good rows as well, starting at 1, so the number is the row's place among the
        // Records in the file.
        ++row;
        DeviceBookRowProblem p{row, AttributeAt(doc, 0), AttributeAt(doc, 1), std::string()};
        // Finds the first character that rules the ID out: in "A:1" it is the colon at index 1,
        // reported as such, while in "12 3" it is the space at index 2, reported as "a blank". An
        // empty ID yields npos and is caught by its own test.
        const std::size_t bad = p.id.find_first_of(":,#; \t\r\n");
        if (p.id.empty()) {
            p.why = "no device ID";
        } else if (bad != std::string::npos) {
            const char c = p.id[bad];
            const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
            p.why = "the device ID \"" + p.id.substr(0, 40) + "\" holds " +
                    (blank ? std::string("a blank") : "\"" + std::string(1, c) + "\"") +
                    ", which a frame cannot carry";
        }
        if (!p.why.empty())
            problems.push_back(std::move(p));
        return true;
    });
    return problems;
}

std::string DeviceBookRowProblemText(const std::vector<DeviceBookRowProblem>& problems) {
    if (problems.empty())
        return std::string();
    std::string text = "The address book " + PathOf(g_DeviceBookPath) +
                       " has rows that no logger's frames can match; they stay in the file as they are:";
    // Adds one line per problem, such as: row 3 ("North"): no device ID. Names are cut at 40
    // characters, and a row without one leaves out the brackets.
    for (const DeviceBookRowProblem& p : problems)
        text += "\nrow " + std::to_string(p.row) +
                (p.name.empty() ? std::string() : " (\"" + p.name.substr(0, 40) + "\")") + ": " + p.why;
    return text;
}

bool DeviceBookHasId(const std::string& id) {
    return FileHasId(PathOf(g_DeviceBookPath), id);
}

bool ChannelBookHasId(const std::string& id) {
    return FileHasId(PathOf(g_ChannelBookPath), id);
}

bool AddDeviceBookEntry(const std::string& id, const std::string& name, const std::string& dataType,
                        const std::string& setupPassword, const std::string& enquiryPassword,
                        const std::string& ip, const std::string& port) {
    // Held from the ID check to the reload, so two threads adding the same ID cannot both pass the
    // check. The mutex is not recursive, so these writer functions must not call one another.
    std::unique_lock lock(g_WriterMutex);
    const std::string path = PathOf(g_DeviceBookPath);
    if (FileHasId(path, id)) {
        // Released before the message is shown, so that other writers need not wait for it.
        lock.unlock();
        ShowMessage(IdExists);
        return false;
    }
    CXmlDocument doc;
    bool saved = false;
    if (OpenForWriting(path, doc) &&
        doc.AddElement(RecordName, "", CXmlDocument::InsertBefore | CXmlDocument::BlankBeforeSlash)) {
        const int e = doc.GetCurrentPosition();
        // The first step that fails ends the chain before Save, and the file stays as it was. The
        // order must match the positions LoadDeviceBook reads; SetPasswords fills positions 3 and
        // 4.
        saved = doc.SetAttribute(e, "ID", id) && doc.SetAttribute(e, "Name", name) &&
                doc.SetAttribute(e, "DataType", dataType) &&
                SetPasswords(doc, setupPassword, enquiryPassword) && doc.SetAttribute(e, "DeviceIP", ip) &&
                doc.SetAttribute(e, "DevicePort", port) && Save(path, doc);
    }
    // Runs even when nothing was saved, which brings the book back in line with the file.
    LoadDeviceBook();
    return saved;
}

bool ModifyDeviceBookEntry(const std::string& id, const std::string& name, const std::string& dataType,
                           const std::string& setupPassword, const std::string& enquiryPassword,
                           const std::string& ip, const std::string& port) {
    std::unique_lock lock(g_WriterMutex);
    const std::string path = PathOf(g_DeviceBookPath);
    if (!FileHasId(path, id)) {
        lock.unlock();
        ShowMessage(IdMissing);
        return false;
    }
    CXmlDocument doc;
    bool saved = false;
    // The ID is only the search key and is not rewritten, so this cannot rename a device.
    if (OpenExisting(path, doc) && FindRecord(doc, id)) {
        const int e = doc.GetCurrentPosition();
        saved = doc.SetAttribute(e, "Name", name) && doc.SetAttribute(e, "DataType", dataType) &&
                SetPasswords(doc, setupPassword, enquiryPassword) && doc.SetAttribute(e, "DeviceIP", ip) &&
                doc.SetAttribute(e, "DevicePort", port) && Save(path, doc);
    }
    LoadDeviceBook();
    return saved;
}

// Only the ID decides which row goes; the six unnamed values are ignored.
bool DeleteDeviceBookEntry(const std::string& id, const std::string&, const std::string&, const std::string&,
                           const std::string&, const std::string&, const std::string&) {
    std::unique_lock lock(g_WriterMutex);
    const std::string path = PathOf(g_DeviceBookPath);
    if (!FileHasId(path, id)) {
        lock.unlock();
        ShowMessage(IdMissing);
        return false;
    }
    CXmlDocument doc;
    const bool saved =
        OpenExisting(path, doc) && FindRecord(doc, id) && doc.RemoveElement() && Save(path, doc);
    LoadDeviceBook();
    return saved;
}

// Makes a list in which each code is its own name: letter A and count 2 give "A01:A01;A02:A02;". A
// count of 0 gives an empty list.
std::string DefaultChannelList(char letter, int count) {
    std::string list;
    for (int n = 1; n <= count; ++n) {
        char code[16];
        std::snprintf(code, sizeof code, "%c%02d", letter, n);
        list += std::string(code) + ":" + code + ";";
    }
    return list;
}

// Adds the row without looking for one with the same ID, while lookups and changes take the first
// match; DeviceBookHasId has a counterpart, ChannelBookHasId, for asking first.
bool AddChannelBookEntry(const std::string& id) {
    std::lock_guard lock(g_WriterMutex);
    const std::string path = PathOf(g_ChannelBookPath);
    CXmlDocument doc;
    bool saved = false;
    if (OpenForWriting(path, doc) &&
        doc.AddElement(RecordName, "", CXmlDocument::InsertBefore | CXmlDocument::BlankBeforeSlash)) {
        const int e = doc.GetCurrentPosition();
        saved = doc.SetAttribute(e, "ID", id) && doc.SetAttribute(e, "A", DefaultChannelList('A', 11)) &&
                doc.SetAttribute(e, "D", DefaultChannelList('D', 11)) &&
                doc.SetAttribute(e, "P", DefaultChannelList('P', 8)) &&
                doc.SetAttribute(e, "O", DefaultChannelList('O', 4)) && Save(path, doc);
    }
    LoadChannelBook();
    return saved;
}

bool ModifyChannelBookEntry(const DeviceChannelNames& names) {
    std::unique_lock lock(g_WriterMutex);
    const std::string path = PathOf(g_ChannelBookPath);
    if (!FileHasId(path, names.DeviceId)) {
        lock.unlock();
        ShowMessage(IdMissing);
        return false;
    }
    CXmlDocument doc;
    bool saved = false;
    if (OpenExisting(path, doc) && FindRecord(doc, names.DeviceId)) {
        const int e = doc.GetCurrentPosition();
        // Replaces all four lists whole, so the caller must pass the unchanged ones too.
        saved = doc.SetAttribute(e, "A", names.AnalogNames) && doc.SetAttribute(e, "D", names.DigitalNames) &&
                doc.SetAttribute(e, "P", names.PulseNames) && doc.SetAttribute(e, "O", names.RelayNames) &&
                Save(path, doc);
    }
    LoadChannelBook();
    return saved;
}

bool DeleteChannelBookEntry(const std::string& id) {
    std::lock_guard lock(g_WriterMutex);
    const std::string path = PathOf(g_ChannelBookPath);
    CXmlDocument doc;
    bool ok;
    if (OpenExisting(path, doc))
        ok = !FindRecord(doc, id) || (doc.RemoveElement() && Save(path, doc));
    else
        ok = IsMissing(path); // nothing to remove from
    LoadChannelBook();
    return ok;
}

std::string GetDeviceBookName(const std::string& id) {
    return DeviceColumn(id, &DeviceBook::Name);
}

std::string GetDeviceBookType(const std::string& id) {
    return DeviceColumn(id, &DeviceBook::DataType);
}

void SelectChannelBookEntry(const std::string& id) {
    DeviceChannelNames names;
    // An unknown ID leaves the earlier selection in place.
    if (FindChannelRow(id, names))
        g_SelectedChannelNames.With([&](DeviceChannelNames& s) { s = names; });
}

DeviceChannelNames GetSelectedChannelNames() {
    return g_SelectedChannelNames.With([](DeviceChannelNames& s) { return s; });
}

std::string GetChannelName(const std::string& id, const std::string& code) {
    DeviceChannelNames names;
    // Answers from the device's own row: a device without an entry has no names, whatever
    // was selected before.
    if (code.empty() || !FindChannelRow(id, names))
        return std::string();
    // Looking up a name also selects the device, even when the code turns out to have no name.
    g_SelectedChannelNames.With([&](DeviceChannelNames& s) { s = names; });
    const std::string* list = nullptr;
    switch (code[0]) {
    case 'A':
        list = &names.AnalogNames;
        break;
    case 'D':
        list = &names.DigitalNames;
        break;
    case 'P':
        list = &names.PulseNames;
        break;
    case 'O':
        list = &names.RelayNames;
        break;
    default:
        return std::string();
    }
    // In "A01:Flow;A02:Level;" the code A02 matches at 9, its name starts at 9 + 3 + 1 = 13 and
    // the semicolon is at 18, which gives the 5 characters of "Level". A name without a closing
    // semicolon counts as not found.
    const std::size_t match = list->find(code + ":");
    if (match == std::string::npos)
        return std::string();
    const std::size_t nameStart = match + code.size() + 1;
    const std::size_t end = list->find(';', nameStart);
    if (end == std::string::npos)
        return std::string();
    return list->substr(nameStart, end - nameStart);
}

CentreUdpPeer GetCentreUdpAddress() {
    return CentreUdpPeer();
}

DeviceBook CopyDeviceBook() {
    // Returns a snapshot, so the caller can go through it without holding the lock; later loads do
    // not change it.
    return std::as_const(g_DeviceBook).With([](const DeviceBook& b) { return b; });
}

ChannelBook CopyChannelBook() {
    return g_ChannelBook.With([](ChannelBook& b) { return b; });
}
