// The live view's intake and repaint under load, on the real page (offscreen): records per
// second through OnLiveRecord with all ten profiles bound to the same loggers, one record a
// message and in the passive link's batches, against a page that only takes the messages; the
// longest stretch the UI thread spends on one message; and the time to repaint a full nine-pane
// profile (501 points in every pane), against painting the same area empty. Prints figures;
// passes or fails nothing.
#include "LiveBenchProfiles.h"

#include "client/records/ClientMessages.h"
#include "client/records/PointLists.h"
#include "platform/system/System.h"
#include "platform/system/WavePlayer.h"
#include "platform/ui/Window.h"
#include "shared/protocol/tagdatastruct.h"

#include "client/live/ListingRowsModel.h"
#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLoggers = 9;
constexpr int kRecordsPerLogger = 2000;
// A round of the passive link's event loop with every one of 1,000 loggers sending.
constexpr std::size_t kBatch = 1000;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Every logger's records one second apart from `first` on (seconds after midnight).
std::vector<tagdatastruct> MakeRecords(const std::vector<std::string>& ids, int first) {
    std::vector<tagdatastruct> records;
    char time[16];
    for (int i = 0; i < kRecordsPerLogger; ++i) {
        const int t = first + i;
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", t / 3600, t / 60 % 60, t % 60);
        for (const std::string& id : ids) {
            tagdatastruct r;
            r.m_header = "STA";
            r.m_clientCode = "Ethernet";
            r.m_deviceId = id;
            r.m_uploadDate = "05-03-2024";
            r.m_uploadTime = time;
            r.m_A.fill("99999");
            r.m_P.fill("99999");
            for (int n = 1; n <= 11; ++n)
                r.m_A[static_cast<std::size_t>(n)] = std::to_string(20 + (i + n) % 17) + ".5";
            r.m_K[1] = "1";
            r.m_O[1] = "0";
            records.push_back(r);
        }
    }
    return records;
}

class BareView : public plat::Window {
public:
    BareView() {
        OnMessage(WM_LIVE_RECORD, [this](plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
            ++records;
            return 0;
        });
        // As the live view takes a batch: each record through the record message.
        OnMessage(WM_LIVE_RECORDS, [this](plat::WPARAM, plat::LPARAM l) -> plat::LRESULT {
            for (const tagdatastruct& r : *reinterpret_cast<const std::vector<tagdatastruct>*>(l))
                SendMessage(WM_LIVE_RECORD, 0, reinterpret_cast<plat::LPARAM>(&r));
            return 1;
        });
    }
    long records = 0;
};

struct Timing {
    double seconds = 0;
    double longestMs = 0;
    std::size_t refused = 0; // records of batches the view did not take
};

Timing Feed(plat::Window& view, const std::vector<tagdatastruct>& records) {
    Timing t;
    const auto start = Clock::now();
    for (const tagdatastruct& r : records) {
        const auto one = Clock::now();
        view.SendMessage(WM_LIVE_RECORD, 0, reinterpret_cast<plat::LPARAM>(&r));
        t.longestMs = std::max(t.longestMs, Seconds(Clock::now() - one) * 1000);
    }
    t.seconds = Seconds(Clock::now() - start);
    return t;
}

Timing FeedBatches(plat::Window& view, const std::vector<tagdatastruct>& records) {
    Timing t;
    std::vector<std::vector<tagdatastruct>> batches;
    for (std::size_t i = 0; i < records.size(); i += kBatch)
        batches.emplace_back(records.begin() + static_cast<std::ptrdiff_t>(i),
                             records.begin() +
                                 static_cast<std::ptrdiff_t>(std::min(records.size(), i + kBatch)));
    const auto start = Clock::now();
    for (const auto& batch : batches) {
        const auto one = Clock::now();
        if (view.SendMessage(WM_LIVE_RECORDS, 0, reinterpret_cast<plat::LPARAM>(&batch)) != 1)
            t.refused += batch.size();
        t.longestMs = std::max(t.longestMs, Seconds(Clock::now() - one) * 1000);
    }
    t.seconds = Seconds(Clock::now() - start);
    return t;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir temp;
    if (!temp.isValid())
        return 1;
    const std::string folder = temp.path().toStdString();
    plat::SetExeFolderForTest(folder);
    plat::SetSoundDeviceForTest("null");

    std::vector<std::string> ids;
    for (int i = 0; i < kLoggers; ++i)
        ids.push_back("B0000" + std::to_string(i));
    const std::vector<tagdatastruct> records = MakeRecords(ids, 0);
    // Later ones for the batches, so that none repeats a time the panes hold.
    const std::vector<tagdatastruct> later = MakeRecords(ids, kRecordsPerLogger);

    auto page = livebench::MakePage();
    livebench::BindProfiles(*page, ids);
    BareView bare;
    const Timing reference = Feed(bare, records);
    const Timing intake = Feed(*page, records);
    const double n = static_cast<double>(records.size());
    std::printf("intake, ten profiles on %d loggers, %zu records\n", kLoggers, records.size());
    std::printf(" one record a message (active link)\n");
    std::printf("  records / s, live view:      %.0f\n", n / intake.seconds);
    std::printf("  records / s, bare page:      %.0f\n", n / reference.seconds);
    std::printf("  time per record, ratio:      %.1f x\n", intake.seconds / reference.seconds);
    std::printf("  longest record:              %.2f ms\n", intake.longestMs);
    bare.records = 0;
    const Timing batchReference = FeedBatches(bare, later);
    const Timing batches = FeedBatches(*page, later);
    std::printf(" batches of %zu records (passive link)\n", kBatch);
    std::printf("  records / s, live view:      %.0f\n", n / batches.seconds);
    std::printf("  records / s, bare page:      %.0f\n", n / batchReference.seconds);
    std::printf("  time per record, ratio:      %.1f x\n", batches.seconds / batchReference.seconds);
    std::printf("  longest UI-thread stretch:   %.2f ms (one batch)\n", batches.longestMs);
    std::printf("  records lost:                %zu live view, %ld bare page\n", batches.refused,
                static_cast<long>(records.size()) - bare.records);
    std::printf("  points kept per pane:        %zu (at most 501)\n", LivePaneData[0][0].size());
    std::printf("  listing rows:                %d (at most 501)\n", page->ListingRows().RowCount());

    // A full nine-pane profile: the page painted as the three-second refresh leaves it.
    CurrentLiveProfile = 0;
    page->Fire(CLiveDataDlg::ProfileButtonId(0));
    constexpr int kPaints = 20;
    auto start = Clock::now();
    for (int i = 0; i < kPaints; ++i)
        page->grab();
    const double paint = Seconds(Clock::now() - start) / kPaints;
    QWidget empty;
    empty.resize(page->size());
    start = Clock::now();
    for (int i = 0; i < kPaints; ++i)
        empty.grab();
    const double emptyPaint = Seconds(Clock::now() - start) / kPaints;
    std::printf("repaint of a full nine-pane profile (%dx%d, 9 x %zu points)\n", page->width(),
                page->height(), LivePaneData[0][0].size());
    std::printf("  one repaint:                 %.1f ms\n", paint * 1000);
    std::printf("  an empty page:               %.2f ms\n", emptyPaint * 1000);
    std::printf("  ratio:                       %.0f x\n", paint / std::max(emptyPaint, 1e-9));
    page.reset();
    plat::SetExeFolderForTest("");
    return 0;
}
