// The record list page (template 260): asks the data service for the stored records of one
// device over a time range (a count first, then the records), lists them, and exports them to
// a workbook. Requests go to the main window as WM_CENTRE_REQUEST; the main window answers
// WM_RECORDS_READY when dataqs.xml holds the records.
#pragma once

#include "client/dataservice/ProportionalLayout.h"
#include "client/records/ClientMessages.h"
#include "client/records/tagListstruct.h"
#include "platform/ui/Window.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QTableWidget;

class CHistorySortDataDlg : public plat::Dialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 260,
        IDC_NET = 1045,
        IDC_SMS = 1046,
        IDC_START_DATE = 1040,
        IDC_START_TIME = 1039,
        IDC_END_DATE = 1042,
        IDC_END_TIME = 1041,
        IDC_DEVICE_LIST = 1002,
        IDC_RECORD_LIST = 1075,
        IDC_QUERY = 1001,
        IDC_EXPORT = 1073,
        IDC_TIP = 1048,
        IDC_START_LABEL = 1043,
        IDC_END_LABEL = 1044,
        IDC_PROTOCOL_GROUP = 1070,
        IDC_TIME_GROUP = 1076,
        IDC_DEVICE_GROUP = 1077,
        IDC_TIP_GROUP = 1078,
        IDC_SPARE_LIST = 1074,
    };

    explicit CHistorySortDataDlg(QWidget* parent = nullptr);
    // Ends a running query and waits for it.
    ~CHistorySortDataDlg() override;

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool HasWindow() const { return m_initialised; }

    // Where WM_CENTRE_REQUEST goes (the main window). Not owned.
    void SetMainWindow(plat::Window* mainWindow) { m_mainWindow = mainWindow; }

    // The 90-character field mask of the records request.
    static std::string RecordsMask();
    // "yyyy?mm?dd?time" as the service writes it -> "dd-mm-yyyy time".
    static std::string DayMonthYear(const std::string& serviceTime);

    const std::vector<tagListstruct>& Records() const { return m_records; }
    const std::string& RecordsRequest() const { return m_recordsRequest; }
    const std::string& CountRequest() const { return m_countRequest; }
    bool QueryRunning() const { return m_queryRunning.load(); }
    // The pause between two looks of the query thread at the count and the busy flag.
    void SetQueryPollForTest(int ms) { m_pollMs = ms; }
    QTableWidget* DeviceList() const { return m_deviceList; }
    // List 1002 anew from the data service's device list.
    void FillDeviceList();
    QTableWidget* RecordList() const { return m_recordList; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect Dlu(int x, int y, int w, int h) const;
    void OnQuery();
    void OnExport();
    void OnRecordsReady();
    void RecordQueryThread(std::string countRequest, std::string recordsRequest);
    void StatusFromWorker(const std::string& text, bool onlyWhenEmpty = false);
    void JoinQuery();
    std::string TimeText(int dateId, int timeId) const;

    QTableWidget* m_deviceList = nullptr;
    QTableWidget* m_recordList = nullptr;
    ProportionalLayout m_layout;
    plat::Window* m_mainWindow = nullptr;
    bool m_initialised = false;

    std::string m_exportFolder;
    int m_protocol = 0; // 0 "Net", 1 "SMS"
    std::string m_startTime, m_endTime;
    std::string m_deviceId, m_deviceName, m_deviceType;
    std::string m_recordsRequest, m_countRequest;
    std::vector<tagListstruct> m_records;

    std::atomic<bool> m_queryRunning{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_pollMs{200};
    std::thread m_query;
};
