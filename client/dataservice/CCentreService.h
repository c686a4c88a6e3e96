// The main window's side of the data service: it turns WM_CENTRE_REQUEST into requests of its
// CCentreClient, shows the client's error texts, and reads the complete reply files into the
// device list, the device type definitions and the history view's latest values, or tells the
// record list page and the history view to load them.
//
// It registers these handlers on the window given to it (the main window), which receives the
// client's reports:
//   WM_CENTRE_REQUEST (kind, const std::string*)     from the record list page and the history
//                                                    view; answers 1 when the request went
//   WM_CENTRE_REPLY, WM_CENTRE_FILE_READY (kind, const std::string*)  from the client
//   WM_CENTRE_DONE (kind, 0)                         from the client
//   WM_CENTRE_UDP_SEND (const std::string*, show)
// A log-in that the service accepts fetches the device list (kind 13), whose worker then
// fetches the type definitions (kind 16). A request that finds a transfer running waits for it
// (serving the reports meanwhile) instead of being dropped unseen.
// The device list and the type definitions are written on the UI thread only, where the views
// that read them run; the device list worker hands what it reads over with SendMessage.
#pragma once

#include "client/dataservice/CCentreClient.h"
#include "client/records/ClientGlobals.h"
#include "client/records/DeviceTypeDef.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WorkerSet.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace plat {
class Window;
}

class CCentreService {
public:
    explicit CCentreService(plat::Window& mainWindow);
    // Ends the device list worker and the client's threads.
    ~CCentreService();
    CCentreService(const CCentreService&) = delete;
    CCentreService& operator=(const CCentreService&) = delete;

    CCentreClient& Client() { return m_client; }

    // Receivers of what the replies bring: the history view (WM_HISTORY_COMMAND) and the
    // record list page of the two-tab host (WM_RECORDS_READY). Not owned; either may be null.
    // A page is told only while `hasWindow` says its window exists.
    void SetHistoryView(plat::Window* view, std::function<bool()> hasWindow);
    void SetRecordListPage(plat::Window* page, std::function<bool()> hasWindow);
    // Shows the progress window after a UDP text was sent (show 0).
    std::function<void()> showProgress;
    // Where a UDP text goes; GetCentreUdpAddress by default.
    std::function<void(std::string& ip, int& port)> udpPeer;

    // ---- the log-in
    // Logs in with the program's settings (GetCentreSettings). A silent one (the periodic
    // refresh that keeps the service admitting us) tells onLogIn only when it fails.
    void LogIn(bool silent = false);
    void LogOut();
    bool LoggedIn() const { return g_CentreLoggedIn.load(); }
    bool LogInRunning() const { return m_logIn.running; }
    // On the UI thread when a log-in or log-out has ended: whether the service admits us now,
    // and what the user is told.
    std::function<void(bool loggedIn, const std::string& message)> onLogIn;
    // On the UI thread when the device list or a type definition has changed.
    std::function<void()> devicesChanged;
    // The text the user is told of an accepted log-in.
    static constexpr const char* kLoggedInText = "Log in success.";
    static constexpr const char* kLoggedOutText = "Log out success.";
    // The message for what a log-in brought (the reply's pieces or a status text); empty when
    // the service accepted it.
    static std::string LogInRefusal(const std::string& reply);
    // How long a request waits for a running transfer.
    void SetTransferWaitForTest(int ms) { m_transferWaitMs = ms; }

    int LastRequestKind() const { return m_lastKind; }
    bool DeviceListRunning() const { return m_workers.Running() > 0; }
    // Waits for the device list worker (pumping what it sends to the UI thread).
    void JoinDeviceList() { m_workers.JoinAll(); }

    // Reads a received "<type>_Type.xml" (or its cached copy "<type>.xml") into g_DeviceTypes.
    void LoadDeviceTypeDefinition(const std::string& path);
    // Reads a definition file; false when it does not load or has no HEALTHCHECK root.
    static bool ReadDeviceTypeDefinition(const std::string& path, DeviceTypeDef& definition);
    // The cache file of a received definition: "<type>_Type.xml" -> "<type>.xml".
    static std::string DefinitionCacheName(const std::string& replyFileName);

private:
    plat::LRESULT OnRequest(int kind, const std::string& text);
    plat::LRESULT OnReply(int kind, const std::string& text);
    plat::LRESULT OnFileReady(int kind, const std::string& path);
    void OnDone(int kind);
    // Waits for a running transfer; false when it still runs.
    bool WaitTransferFree();
    void ReadRecordValues(const std::string& path);
    void AppendToHistoryProfile(const std::vector<RecvMsgStruct>& records);
    plat::LRESULT OnUdpSend(const std::string& text, plat::LPARAM show);
    void ReadLatestValues(const std::string& path);
    void DeviceListThread();
    void SendHistoryCommand(plat::WPARAM source, plat::LPARAM command);

    plat::Window& m_main;
    CCentreClient m_client;
    plat::Window* m_historyView = nullptr;
    std::function<bool()> m_historyHasWindow;
    plat::Window* m_recordListPage = nullptr;
    std::function<bool()> m_recordListHasWindow;
    int m_lastKind = 0;
    int m_transferWaitMs = 30000;
    struct LogInState {
        bool running = false;
        bool silent = false;
        std::string reply; // the pieces of the log-in reply, or the status of its failure
    } m_logIn;
    std::atomic<bool> m_typeLoaded{false};
    std::atomic<bool> m_stop{false};
    WorkerSet m_workers;
};
