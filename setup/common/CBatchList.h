// The list of the batch setup pages: one ticked row per remembered setting command, with its
// number, run status (coloured by outcome), the command text and id (hidden: the text may carry
// a password in its credential), and what it sets in readable words, passwords masked.
#pragma once

#include "setup/common/BatchCfgFile.h"
#include "setup/common/CListCtrl.h"

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

inline constexpr int IDC_BATCH_LIST = 1224;
inline constexpr int IDC_BATCH_IMPORT = 1225;
inline constexpr int IDC_BATCH_SELECT_ALL = 1226;
inline constexpr int IDC_BATCH_DESELECT_ALL = 1227;
inline constexpr int IDC_BATCH_CLEAR = 1228;
inline constexpr int IDC_BATCH_RUN = 1229;
inline constexpr int IDC_BATCH_EXPORT = 1230;
inline constexpr int IDC_BATCH_AUTO_ID = 1272;

// The page's controls that a run keeps disabled.
inline constexpr int BatchPageControls[] = {IDC_BATCH_IMPORT,       IDC_BATCH_EXPORT, IDC_BATCH_SELECT_ALL,
                                            IDC_BATCH_DESELECT_ALL, IDC_BATCH_CLEAR,  IDC_BATCH_AUTO_ID,
                                            IDC_BATCH_RUN};

inline constexpr int BatchStationId = 11002; // "#ST:"
inline constexpr int BatchClock = 11004;     // "#TM:"

class CSetupPage;

class CBatchList : public CListCtrl {
    Q_OBJECT
public:
    enum Column : int { ColNumber, ColStatus, ColCommand, ColId, ColObject, ColParameters };

    explicit CBatchList(QWidget* parent = nullptr);

    // The batch page's controls (dialog 147): this list, the six buttons and the check box that
    // counts the station ID up, captioned `autoIdCaption`.
    static CBatchList* CreatePageControls(CSetupPage& page, const std::string& autoIdCaption);

    // The columns, widths multiplied by `scale`; the Parameters column takes what is left.
    void SetupColumns(double scale);
    // One ticked row per non-empty command, in ascending id order; the station-ID row's object
    // reads `stationLabel`.
    void Fill(const std::map<int, std::string>& commands, const std::string& stationLabel);

    std::string Status(int row) const;
    void SetStatus(int row, const std::string& status);
    // A run ended early: its ticked rows still "Ready" show that they were not sent.
    void MarkUnsentRows();
    bool Ticked(int row) const;
    void SetTicked(int row, bool ticked);
    void TickAll(bool ticked);
    int Id(int row) const;
    std::string Command(int row) const;

    // The row's command as a run sends it: the station ID counted up by one (0 after 999999)
    // when `countStationUp`, the clock set to `now` (yymmddHHMM). Column 2 and the Parameters
    // show the new value. True when the row was renewed.
    bool RenewForRun(int row, bool countStationUp, const std::string& now);
    // The ticked rows as a .cfg file takes them.
    std::vector<BatchCfgRow> TickedRows() const;
    // "Object: Parameters" of the ticked rows, one line each, passwords masked.
    std::string TickedSummary() const;

    // "Export File": the ticked rows into a .cfg file the person chooses (".cfg" added to a name
    // without it), proposed as `defaultName`; a file that could not be written is told.
    void ExportTicked(QWidget* owner, const std::string& defaultName, std::time_t when) const;
    // "Import File": the .cfg file the person chooses, read; nothing when none was chosen or it is
    // no batch file; a file refused for a row it cannot represent is told. Password rows sealed
    // for another user are told and left out. `path` gets the
    // file's path.
    static std::optional<BatchCfgContents> ImportChosen(QWidget* owner, std::string* path = nullptr);

    static QColor StatusColour(const std::string& status);
};
