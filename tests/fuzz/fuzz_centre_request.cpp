// The data service's request reader and its answers on arbitrary bytes: no crash; a whole
// request ends at a "$" within the bytes; what is read keeps its bounds (a 90-character mask of
// "0" and "1", times in order, short printable IDs); every reply is a 13-character header, and
// an XML reply reads back whole.
#include "centre/service/CentreRequest.h"
#include "centre/service/DataServiceAnswers.h"
#include "shared/xml/XmlDocument.h"
#include "tests/centre/service/MemoryStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

centre::DataServiceAnswers& Answers() {
    static centretest::MemoryStore store;
    static const bool filled = [] {
        store.Add(centretest::MakeRecord("1", "2024-05-06 10:00:00", 1));
        store.Add(centretest::MakeRecord("2", "2024-05-06 11:00:00", 2));
        return true;
    }();
    (void)filled;
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-centre-XXXXXX").string();
        return std::string(mkdtemp(pattern.data()) ? pattern : "/nonexistent");
    }();
    static centre::DataServiceAnswers answers(&store, folder);
    static const bool admitted = [] {
        answers.Admitted().Admit("peer", "fuzz", centre::Admissions::Clock::now());
        return true;
    }();
    (void)admitted;
    return answers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::size_t length = 0;
    const centre::Arrival arrival = centre::RequestArrival(bytes, length);
    if (arrival != centre::Arrival::Complete)
        return 0;
    Check(length <= size && bytes[length - 1] == '$');
    const std::string text = bytes.substr(0, length);

    centre::CentreRequest request;
    const centre::RequestFault fault = centre::ParseCentreRequest(text, request);
    if (fault != centre::RequestFault::None) {
        Check(centre::DataServiceAnswers::Refusal(fault).header.size() == 13);
        return 0;
    }
    using centre::RequestKind;
    const bool ranged = request.kind == RequestKind::Records || request.kind == RequestKind::Count ||
                        request.kind == RequestKind::HistoryValues;
    if (ranged) {
        Check(request.mask.size() == centre::kMaskLength);
        Check(request.mask.find_first_not_of("01") == std::string::npos);
        Check(request.from.size() == 19 && request.to.size() == 19 && request.from <= request.to);
        Check(!request.deviceIds.empty());
    }
    Check(request.deviceIds.size() <= centre::kMostDeviceIds);
    for (const std::string& id : request.deviceIds)
        Check(!id.empty() && id.size() <= centre::kLongestDeviceId);
    // Log-ins cost a hash of many rounds each: the reader is fuzzed, their answer is not.
    if (request.kind == RequestKind::LogIn || request.kind == RequestKind::LogOut)
        return 0;
    const centre::ServiceReply reply = Answers().Answer(request, "peer");
    Check(reply.header.size() == 13 && reply.header.compare(0, 5, "T517T") == 0);
    if (reply.header == "T517T00000001" && request.kind != RequestKind::TypeDefinition) {
        CXmlDocument doc;
        Check(doc.SetText(reply.body) && doc.FindElement("GSM_DATA"));
    }
    return 0;
}
