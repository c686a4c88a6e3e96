// Prints how long a stored HMI page takes to load as its folder grows: every element file is read
// once, so the time follows the number of sections, not its square. The page keeps its first 30
// elements and counts the rest, as the editor would have refused them.
#include "client/hmi/ElementFiles.h"
#include "client/hmi/ElementKinds.h"
#include "client/hmi/HmiRegistry.h"
#include "platform/system/System.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// The section id is 10000 + n and the numbers wrap to stay small: n = 301 gives [10301], Start_X
// 301, End_X 336 and LIST_INDEX 1, the same list index as n = 1.
std::string LampSection(int n) {
    const std::string x = std::to_string(n % 700), index = std::to_string(n % 300);
    return "[" + std::to_string(10000 + n) + "]\r\nDevice_ID=000001\r\nDigital_Channel=D01\r\nStart_X=" + x +
           "\r\nStart_Y=40\r\nEnd_X=" + std::to_string(n % 700 + 35) +
           "\r\nEnd_Y=75\r\nBright_Color=000255000\r\nDark_Color=000064000\r\nALARM_TYPE=1\r\n"
           "ENABLE_ALARM=5\r\nLIST_INDEX=" +
           index + "\r\n";
}

// Ids start at 20000, so with n up to 10000 they stay clear of the lamps' ids, which end at 19999.
std::string TemperatureSection(int n) {
    return "[" + std::to_string(20000 + n) +
           "]\r\nDevice_ID=000001\r\nAnalog_Channel=A01\r\nStart_X=10\r\nStart_Y=40\r\nEnd_X=160\r\nEnd_Y="
           "250\r\n"
           "Max_Limit=120.0\r\nMin_Limit=0.000\r\nHigh_Limit=100.0\r\nLow_Limit=20.00\r\n"
           "H-Alarm_Color=250000000\r\nL-Alarm_Color=051107225\r\nNomal_Color=050205050\r\n"
           "Text_Color=255255255\r\nLIST_INDEX=" +
           std::to_string(n % 300) + "\r\nENABLE_SOUND=20\r\n";
}

// Loads the whole folder as LoadHmiPage does, the best of three runs.
double LoadMillis(const std::string& folder, QWidget& page, std::size_t& loaded, std::size_t& leftOut) {
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        // These two registries outlive the run's own list, so they are emptied here; otherwise the
        // second run would start with the first run's entries still in them.
        HmiElementIds.clear();
        HmiElementListIndexes.clear();
        HmiElementList list;
        HmiLoadNotes notes;
        CIniFile ini;
        // The clock starts after the list, notes and ini object exist and is read before they are
        // destroyed, so only the loading is timed.
        const auto start = std::chrono::steady_clock::now();
        for (int classIndex = 0; classIndex < ElementKindCount; ++classIndex)
            LoadHmiElements(ini, folder, classIndex, &page, list, &notes);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The first run has to replace the initial 0, because a minimum taken against it would
        // stay 0.
        best = run == 0 ? ms : std::min(best, ms);
        // Both counts are overwritten by each run, so the caller gets those of the last run, not
        // of the fastest.
        loaded = list.size();
        leftOut = notes.overLimit;
    }
    return best;
}

// The bare reference: the same files read whole and their section heads found, the least any
// load must do; the best of three runs.
double ReadMillis(const std::string& folder, std::size_t& heads) {
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // Reset inside the run, so the caller gets one pass's count and not the sum of three.
        heads = 0;
        for (const char* name : {"CLamp", "CTemperature"}) {
            std::ifstream in(ElementFilePath(folder, name), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // This finds only heads that follow a line end. The head at the very start of a file
            // has none before it and is added below: 150 sections give 149 here plus 1.
            for (std::size_t at = text.find("\n["); at != std::string::npos; at = text.find("\n[", at + 1))
                ++heads;
            heads += !text.empty() && text[0] == '[';
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = run == 0 ? ms : std::min(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when the application object is built, so this must come first; a value
    // already set is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // A writable array, since mkdtemp puts the final name in place of the X's.
    char folderTemplate[] = "/tmp/bench_hmi_XXXXXX";
    const std::string folder = ::mkdtemp(folderTemplate);
    QWidget page;
    page.resize(1024, 700);
    std::printf("HMI page load, sections split between CLamp.ini and CTemperature.ini (best of 3):\n");
    for (int sections : {300, 1000, 3000, 10000}) {
        std::string lamps, temperatures;
        // Odd n go to the lamps and even n to the temperatures, so 300 sections make 150 of each.
        for (int n = 1; n <= sections; ++n)
            (n % 2 ? lamps : temperatures) += n % 2 ? LampSection(n) : TemperatureSection(n);
        plat::WriteFileAtomic(ElementFilePath(folder, "CLamp"), lamps);
        plat::WriteFileAtomic(ElementFilePath(folder, "CTemperature"), temperatures);
        std::size_t loaded = 0, leftOut = 0;
        const double ms = LoadMillis(folder, page, loaded, leftOut);
        std::size_t heads = 0;
        const double bare = ReadMillis(folder, heads);
        // Milliseconds times 1000 over the sections gives microseconds each: 6 ms for 300 is 20
        // us. A bare time of 0 prints a ratio of 0 instead of dividing by it.
        std::printf("  %6d sections %9.1f ms  %7.2f us a section  (%zu loaded, %zu left out)"
                    "  bare read %7.2f ms (%zu sections)  %6.1f x\n",
                    sections, ms, 1000.0 * ms / sections, loaded, leftOut, bare, heads,
                    bare > 0 ? ms / bare : 0.0);
    }
    // Both files go first, as rmdir removes only an empty folder.
    std::remove(ElementFilePath(folder, "CLamp").c_str());
    std::remove(ElementFilePath(folder, "CTemperature").c_str());
    ::rmdir(folder.c_str());
    return 0;
}
