// The "Data Record " tab: stored records by count into the list (Query) or by date range into a
// text file (Retrieve), one request per record, each sent only after the answer to the last was
// handled; and a row for each status answer.
#pragma once

#include "setup/common/CRecordPage.h"
#include "setup/common/RecordDownloadFile.h"

#include <memory>
#include <string>

class CDevProgress;

inline constexpr unsigned IDT_NEXT_REQUEST = 1; // the pause before the next request

class CDeviceDataRecord : public CRecordPage {
    Q_OBJECT
public:
    enum : int { IDD = 146 };
    enum Mode : int { ModeQuery = 1, ModeRange = 2 };

    explicit CDeviceDataRecord(plat::Window* mainWindow, QWidget* parent = nullptr);
    ~CDeviceDataRecord() override; // a run still open puts its lines in place

    bool OnInitDialog() override;
    void OnTimer(unsigned id) override;
    void SetDeviceId(const std::string& id) { m_deviceId = id; }
    const std::string& DeviceId() const { return m_deviceId; }
    void ClearPage();
    void OnBnClickedQuery();
    void OnBnClickedRetrieve();
    // WM_RECORD_REPLY: an answer to a record request or to the status enquiry.
    void OnRecordReply(int id, const std::string& reply);
    void OnDownloadCancel();
    // The request in flight got no answer, or the link went away: a run waiting for it ends.
    void OnNoAnswer(int commandId);
    // "Stop" gave up the answer to the request in flight: the run ends with what it has.
    void OnStopped(int commandId);
    void OnLinkLost();

    bool Downloading() const { return m_downloading; }
    // The request id of the run under way (a cancelled download until its last answer), or 0.
    int RunningCommand() const;
    bool Querying() const { return m_querying; }
    CDevProgress* Progress() const { return m_progress.get(); }

private:
    void ParseRecordReply(const std::string& reply, Mode mode);
    void RequestNextPacket(Mode mode);
    void ParseStatusReply(const std::string& reply);
    bool SendRequest(int id, const std::string& time);
    // Ends a run early, telling why (nothing shown for an empty text).
    void StopRun(Mode mode, const std::string& why);
    // The range is done: "Download completed", or that nothing came.
    void CompleteRange();
    void CloseProgress();
    // The range run's lines take the chosen file's name, once no answer is due any more.
    void FinishFile();
    std::string Records(int n) const;

    plat::Window* m_main;
    std::string m_deviceId;
    int m_rowCount = 0;
    bool m_downloading = false;
    bool m_querying = false;
    bool m_rangeAnswerDue = false; // a range request was written and its answer not handled
    std::string m_nextRecordTime;  // yymmddHHMMSS
    std::string m_rangeEndTime;    // yymmddHHMM00
    int m_receivedCount = 0;
    int m_expectedCount = 0;
    std::unique_ptr<CDevProgress> m_progress;
    RecordDownloadFile m_file;
    Mode m_pendingMode = ModeQuery;
};
