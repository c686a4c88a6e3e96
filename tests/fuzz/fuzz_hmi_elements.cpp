// A stored HMI element file of any class with arbitrary contents: the loader and every element's
// paint with a reading must neither crash nor grow without bound, whatever the file holds. The
// first byte picks the class, the rest is the file.
#include "FuzzApplication.h"

#include "client/hmi/ElementFiles.h"
#include "client/hmi/ElementKinds.h"
#include "client/hmi/HmiRegistry.h"
#include "client/records/PointLists.h"
#include "platform/system/System.h"

#include <QImage>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

const std::string& Folder() {
    static const std::string folder = [] {
        std::string f = "/tmp/fuzz_hmi_" + std::to_string(getpid());
        plat::CreateDirectory(f);
        return f;
    }();
    return folder;
}

const char* const Readings[] = {"55.5", "-40", "1e308", "-1e308", "nan", "data error", "", "99999"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzapp::Start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int classIndex = data[0] % ElementKindCount;
    const ElementKind& kind = *FindElementKindOfClassIndex(classIndex);
    const std::string path = ElementFilePath(Folder(), kind.className);
    if (!plat::WriteFileAtomic(path, std::string(reinterpret_cast<const char*>(data) + 1, size - 1)))
        return 0;

    static QWidget page;
    HmiElementList list;
    HmiLoadNotes notes;
    CIniFile ini;
    LoadHmiElements(ini, Folder(), classIndex, &page, list, &notes);
    Check(list.size() <= MaxHmiElementsPerPage);

    QImage picture(600, 600, QImage::Format_RGB32);
    std::size_t n = 0;
    for (const auto& e : list) {
        const plat::Rect r = e->ElementRect();
        Check(r.Width() > 0 && r.Width() <= kind.maxWidth && r.Height() > 0 && r.Height() <= kind.maxHeight);
        Check(r.left >= 0 && r.right <= MaxHmiCoordinate && r.top >= 0 && r.bottom <= MaxHmiCoordinate);
        Check(e->m_listIndex >= 0 && e->m_listIndex < ElementListCount);
        // A few readings each; painting every element of a 30-element page would only slow the run.
        if (n++ < 4) {
            for (int k = 0; k < 3; ++k) {
                LIVEDATA point;
                point.m_value = Readings[(size + n * 3 + k) % std::size(Readings)];
                point.m_secondValue = Readings[(size + k) % std::size(Readings)];
                point.m_time = "10:00:0" + std::to_string(k);
                point.m_date = "05-03-2024";
                LiveDataHistory[static_cast<std::size_t>(e->m_listIndex)].push_back(point);
                e->m_alarmState = k;
                e->UpdateFromChannel(e->m_listIndex);
                e->render(&picture);
            }
        }
    }
    for (const auto& e : list)
        UnregisterHmiElement(e->m_elementId, e->m_listIndex);
    for (auto& l : LiveDataHistory)
        l.clear();
    Check(HmiElementIds.empty());
    return 0;
}
