#include "client/dataservice/CCentreService.h"

#include "client/book/AddressBook.h"
#include "client/dataservice/CentreTexts.h"
#include "client/dataservice/DataServiceGlobals.h"
#include "client/dataservice/ServerSettings.h"
#include "client/records/ClientGlobals.h"
#include "client/records/ClientMessages.h"
#include "platform/net/UdpSocket.h"
#include "platform/system/System.h"
#include "platform/ui/MessagePort.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Window.h"
#include "shared/xml/XmlDocument.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace {

// The 84 channel codes of a type definition, in table order.
std::vector<std::string> ChannelCodes() {
    std::vector<std::string> codes;
    const std::pair<char, int> groups[] = {{'A', 29}, {'P', 17}, {'K', 29}, {'O', 9}};
    for (const auto& [letter, count] : groups)
        for (int n = 0; n < count; ++n) {
            char code[16];
            std::snprintf(code, sizeof code, "%c%02d", letter, n);
            codes.push_back(code);
        }
    return codes;
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

CCentreService::CCentreService(plat::Window& mainWindow) : m_main(mainWindow) {
    auto text = [](plat::LPARAM l) -> const std::string& {
        static const std::string none;
        return l ? *reinterpret_cast<const std::string*>(l) : none;
    };
    m_main.OnMessage(WM_CENTRE_REQUEST, [this, text](plat::WPARAM kind, plat::LPARAM l) {
        return OnRequest(static_cast<int>(kind), text(l));
    });
    m_main.OnMessage(WM_CENTRE_REPLY, [this, text](plat::WPARAM kind, plat::LPARAM l) {
        return OnReply(static_cast<int>(kind), text(l));
    });
    m_main.OnMessage(WM_CENTRE_FILE_READY, [this, text](plat::WPARAM kind, plat::LPARAM l) {
        return OnFileReady(static_cast<int>(kind), text(l));
    });
    m_main.OnMessage(WM_CENTRE_UDP_SEND, [this, text](plat::WPARAM w, plat::LPARAM show) {
        return OnUdpSend(text(static_cast<plat::LPARAM>(w)), show);
    });
    m_main.OnMessage(WM_CENTRE_DONE, [this](plat::WPARAM kind, plat::LPARAM) -> plat::LRESULT {
        OnDone(static_cast<int>(kind));
        return 0;
    });
    m_main.OnMessage(WM_CENTRE_DEVICE_LIST, [this](plat::WPARAM, plat::LPARAM l) -> plat::LRESULT {
        if (l) {
            g_NetDeviceList = *reinterpret_cast<const std::vector<DeviceInfo>*>(l);
            if (devicesChanged)
                devicesChanged();
        }
        return 0;
    });
    m_main.OnMessage(WM_CENTRE_TYPE_FILE, [this, text](plat::WPARAM, plat::LPARAM l) -> plat::LRESULT {
        LoadDeviceTypeDefinition(text(l));
        return 0;
    });
}

CCentreService::~CCentreService() {
    m_stop = true;
    m_client.StopTransfer();
    m_workers.JoinAll();
}

void CCentreService::SetHistoryView(plat::Window* view, std::function<bool()> hasWindow) {
    m_historyView = view;
    m_historyHasWindow = std::move(hasWindow);
}

void CCentreService::SetRecordListPage(plat::Window* page, std::function<bool()> hasWindow) {
    m_recordListPage = page;
    m_recordListHasWindow = std::move(hasWindow);
}

bool CCentreService::WaitTransferFree() {
    return plat::WaitPumping([this] { return m_stop || !m_client.TransferBusy(); }, m_transferWaitMs) &&
           !m_stop;
}

plat::LRESULT CCentreService::OnRequest(int kind, const std::string& text) {
    m_lastKind = kind;
    m_client.SetReportWindow(m_main.Port());
    switch (kind) {
    case CCentreClient::LogInKind:
        LogIn(false);
        return m_logIn.running ? 1 : 0;
    case CCentreClient::LogOutKind:
        LogOut();
        return 1;
    case CCentreClient::DeviceListKind:
        return WaitTransferFree() && m_client.QueryDeviceList() ? 1 : 0;
    case CCentreClient::LatestKind:
        return WaitTransferFree() && m_client.QueryLatest(text) ? 1 : 0;
    case CCentreClient::CountKind: {
        // Answered with the number the transfers-ended count reaches when this one has ended,
        // so that the page is not misled by a transfer that ended while this one waited.
        if (!WaitTransferFree())
            return 0;
        const unsigned ended = g_CentreTransfersEnded.load();
        return m_client.QueryCount(text) ? static_cast<plat::LRESULT>(ended) + 1 : 0;
    }
    case CCentreClient::RecordsKind:
        // Its page waits on the busy flag, which a transfer that ended meanwhile has cleared.
        if (!WaitTransferFree())
            return 0;
        g_CentreBusy = true;
        return m_client.QueryRecords(text) ? 1 : 0;
    case CCentreClient::HistoryValuesKind: {
        // Its reply clears the busy flag, as the record list page's records do.
        if (!WaitTransferFree())
            return 0;
        g_CentreBusy = true;
        if (m_client.QueryHistoryValues(text))
            return 1;
        g_CentreBusy = false;
        return 0;
    }
    case CCentreClient::VersionKind:
        m_client.QueryVersion();
        return 1;
    default:
        return 0;
    }
}

void CCentreService::LogIn(bool silent) {
    // The client takes no log-in while a transfer runs: one the user asked for waits for it.
    if (m_logIn.running || m_client.ExchangeBusy() || (!silent && !WaitTransferFree()))
        return;
    const ServerSettings settings = GetCentreSettings();
    m_client.SetReportWindow(m_main.Port());
    m_client.m_port = settings.port;
    m_client.m_host = settings.host;
    m_client.m_userName = settings.userName;
    // A password this user's key could not open is never sent.
    m_client.m_password = plat::IsUnopenedSecret(settings.password) ? std::string() : settings.password;
    m_client.m_hostIsName = settings.hostIsName;
    m_logIn = {true, silent, {}};
    m_client.LogIn();
    if (!m_client.ExchangeBusy())
        m_logIn.running = false; // a transfer runs: the next try goes
}

void CCentreService::LogOut() {
    g_CentreLoggedIn = false;
    m_client.SetReportWindow(m_main.Port());
    // As a log-in, it waits for a running transfer, which the client would not go beside.
    WaitTransferFree();
    m_client.LogOut();
}

std::string CCentreService::LogInRefusal(const std::string& reply) {
    if (reply.empty())
        return "The data service closed the connection without a reply.";
    // Accepted: a header without an error code ("T517T0000000...").
    if (reply.size() >= 13 && reply.compare(0, 11, "T517T000000") == 0)
        return {};
    const std::string message = QueryReplyText(reply.substr(0, std::min<std::size_t>(reply.size(), 200)));
    return message.empty() ? "The data service refused the log-in: " + reply.substr(0, 13) : message;
}

void CCentreService::OnDone(int kind) {
    if (kind == CCentreClient::LogInKind && m_logIn.running) {
        m_logIn.running = false;
        const std::string refusal = LogInRefusal(m_logIn.reply);
        const bool was = g_CentreLoggedIn.exchange(refusal.empty());
        if (onLogIn && (!refusal.empty() || !m_logIn.silent))
            onLogIn(refusal.empty(), refusal.empty() ? std::string(kLoggedInText) : refusal);
        // A new admission brings the service's loggers; a refresh brings loggers that joined
        // since, when no transfer is under way.
        if (refusal.empty() && (!was || !m_logIn.silent ? WaitTransferFree() : !m_client.TransferBusy()))
            m_client.QueryDeviceList();
    } else if (kind == CCentreClient::LogOutKind) {
        g_CentreLoggedIn = false;
        if (onLogIn)
            onLogIn(false, kLoggedOutText);
    } else if (kind == CCentreClient::HistoryValuesKind) {
        // Whatever the reply brought, the history view takes queries again.
        HistoryDownloadIdle = true;
    }
}

plat::LRESULT CCentreService::OnReply(int kind, const std::string& text) {
    m_lastKind = kind;
    if (kind == CCentreClient::LogInKind) {
        // Kept for the judgement at its end; a reply of a log-in is short.
        if (m_logIn.running && m_logIn.reply.size() < 4096)
            m_logIn.reply += text;
        return 0;
    }
    if (kind == CCentreClient::LogOutKind || kind == CCentreClient::VersionKind)
        return 0; // versions are replies, not failures
    // A service that no longer admits us (it was restarted, or we were idle too long) is asked
    // again at once, so the next request goes; this one's failure is still told.
    if (text.compare(0, 13, "T517T00003000") == 0 && g_CentreLoggedIn.load())
        LogIn(true);
    if (kind == CCentreClient::LatestKind)
        g_CentreBusy = false;
    const std::string message = QueryReplyText(text);
    if (message.empty())
        return 0;
    // The record list page's own requests: said in its tip, where its query tells its outcome.
    if (kind == CCentreClient::CountKind || kind == CCentreClient::RecordsKind) {
        if (m_recordListPage && (!m_recordListHasWindow || m_recordListHasWindow()))
            m_recordListPage->SendMessage(WM_PAGE_STATUS, 0, reinterpret_cast<plat::LPARAM>(&message));
        return 0;
    }
    plat::MessageBox(&m_main, message, plat::AppName(), plat::MB_OK);
    return 0;
}

plat::LRESULT CCentreService::OnFileReady(int kind, const std::string& path) {
    switch (kind) {
    case CCentreClient::DeviceListKind:
        if (!m_workers.Start([this] { DeviceListThread(); }))
            break;
        break;
    case CCentreClient::LatestKind:
        ReadLatestValues(path);
        break;
    case CCentreClient::TypeDefinitionKind:
        LoadDeviceTypeDefinition(path);
        break;
    case CCentreClient::RecordsKind:
        if (m_recordListPage && (!m_recordListHasWindow || m_recordListHasWindow()))
            m_recordListPage->SendMessage(WM_RECORDS_READY, 0, 0);
        g_CentreBusy = false;
        break;
    case CCentreClient::HistoryValuesKind:
        if (HistoryQueryKind == 3) {
            SendHistoryCommand(2, 5);
            // The chart shows what it took, as after a download.
            SendHistoryCommand(0, 3);
        } else if (HistoryQueryKind == 4) {
            SendHistoryCommand(2, 4);
        } else if (HistoryQueryKind == 5) {
            ReadRecordValues(path);
        }
        g_CentreBusy = false;
        break;
    default:
        break;
    }
    return 0;
}

void CCentreService::SendHistoryCommand(plat::WPARAM source, plat::LPARAM command) {
    if (m_historyView && (!m_historyHasWindow || m_historyHasWindow()))
        m_historyView->SendMessage(WM_HISTORY_COMMAND, source, command);
}

plat::LRESULT CCentreService::OnUdpSend(const std::string& text, plat::LPARAM show) {
    std::string ip;
    int port = 0;
    if (udpPeer) {
        udpPeer(ip, port);
    } else {
        const CentreUdpPeer peer = GetCentreUdpAddress();
        ip = peer.Ip;
        port = peer.Port;
    }
    plat::UdpSocket socket;
    plat::NetStatus sent = socket.Open();
    if (sent == plat::NetStatus::Ok)
        sent = port > 0 && port <= 65535 && !ip.empty() ? socket.SendTo(text, ip, static_cast<uint16_t>(port))
                                                        : plat::NetStatus::InvalidAddress;
    if (sent != plat::NetStatus::Ok) {
        plat::MessageBox(&m_main, SocketErrorText(SocketErrorCode(socket.LastError())), "Corvane",
                         plat::MB_OK | plat::MB_ICONERROR);
        return 0;
    }
    if (show == 0) {
        if (showProgress)
            showProgress();
        LiveFramesBlocked = true;
    }
    return 0;
}

void CCentreService::ReadLatestValues(const std::string& path) {
    CXmlDocument doc;
    if (doc.LoadFile(path) && doc.FindElement("GSM_DATA") && doc.EnterElement()) {
        std::vector<RecvMsgStruct> records;
        while (doc.FindElement("GSM_DATA")) {
            RecvMsgStruct record;
            record.m_deviceId = doc.GetAttribute("GSM_ID");
            record.m_uploadTime = doc.GetAttribute("UPLOADTIME");
            int taken = 0;
            bool dropped = false;
            auto take = [&](RecvMsgStruct::Slot& slot, const char* format, int n) {
                char code[16];
                std::snprintf(code, sizeof code, format, n);
                slot.m_present = 0;
                if (doc.GetAttributeName(taken + 2) != code)
                    return;
                slot.m_value = doc.GetAttribute(code);
                slot.m_present = 1;
                ++taken;
                if (slot.m_value == "99999")
                    dropped = true;
            };
            for (int n = 0; n < 29; ++n)
                take(record.m_analog[static_cast<std::size_t>(n)], "A%02d", n);
            for (int n = 0; n < 3; ++n)
                take(record.m_ac[static_cast<std::size_t>(n)], "U%02d", n);
            if (!dropped)
                records.push_back(std::move(record));
        }
        AppendToHistoryProfile(records);
    }
    SendHistoryCommand(0, 0);
    g_CentreBusy = false;
}

void CCentreService::AppendToHistoryProfile(const std::vector<RecvMsgStruct>& records) {
    // The list of the history view's current profile is not emptied first.
    const int profile = CurrentHistoryProfile.load();
    if (profile < 0 || profile >= static_cast<int>(g_RecvMsgLists.size()))
        return;
    std::lock_guard lock(g_RecvMsgListsMutex);
    auto& list = g_RecvMsgLists[static_cast<std::size_t>(profile)];
    list.insert(list.end(), records.begin(), records.end());
}

void CCentreService::ReadRecordValues(const std::string& path) {
    // The records form of a pane query: each record's analog values into the current history
    // profile's record list, as the download fills it from Tmp_Query.txt.
    CXmlDocument doc;
    std::vector<RecvMsgStruct> records;
    if (doc.LoadFile(path) && doc.FindElement("GSM_DATA") && doc.EnterElement()) {
        while (doc.FindElement("GSM_DATA")) {
            RecvMsgStruct record;
            record.m_deviceId = doc.GetAttribute("GSM_ID");
            // Server run mode keeps the service's "yyyy-mm-dd hh:mm:ss" whole.
            record.m_uploadTime = doc.GetAttribute("UPLOADTIME");
            record.m_uploadDate =
                record.m_uploadTime.substr(0, std::min<std::size_t>(10, record.m_uploadTime.size()));
            for (int n = 0; n < 29; ++n) {
                char code[8];
                std::snprintf(code, sizeof code, "A%02d", n);
                RecvMsgStruct::Slot& slot = record.m_analog[static_cast<std::size_t>(n)];
                slot.m_value = doc.GetAttribute(code);
                // "99999" is a reading the logger did not have.
                slot.m_present = !slot.m_value.empty() && slot.m_value != "99999" ? 1 : 0;
                if (!slot.m_present)
                    slot.m_value.clear();
            }
            records.push_back(std::move(record));
        }
    }
    AppendToHistoryProfile(records);
    SendHistoryCommand(0, 0);
}

std::string CCentreService::DefinitionCacheName(const std::string& replyFileName) {
    // The type name may itself hold "_": only the "_Type.xml" the reply carries is cut.
    const std::string suffix = "_Type.xml";
    if (replyFileName.size() > suffix.size() &&
        replyFileName.compare(replyFileName.size() - suffix.size(), suffix.size(), suffix) == 0)
        return replyFileName.substr(0, replyFileName.size() - suffix.size()) + ".xml";
    const std::size_t dot = replyFileName.rfind('.');
    return (dot == std::string::npos ? replyFileName : replyFileName.substr(0, dot)) + ".xml";
}

bool CCentreService::ReadDeviceTypeDefinition(const std::string& path, DeviceTypeDef& definition) {
    CXmlDocument doc;
    if (!doc.LoadFile(path) || !doc.FindElement("HEALTHCHECK") || !doc.EnterElement())
        return false;
    static const std::vector<std::string> codes = ChannelCodes();
    enum class Read { Flags, Names, Modify, None };
    const std::pair<const char*, Read> sections[] = {{"DeviceEnable", Read::Flags},
                                                     {"DeviceFormat", Read::None},
                                                     {"DeviceName", Read::Names},
                                                     {"DeviceModify", Read::Modify}};
    for (const auto& [section, read] : sections) {
        if (!doc.FindElement(section) || !doc.EnterElement())
            continue;
        if (doc.FindElement("Type")) {
            definition.m_typeName = doc.GetAttribute("DeviceName");
            for (std::size_t i = 0; i < codes.size() && read != Read::None; ++i) {
                const std::string value = doc.GetAttribute(codes[i]);
                if (read == Read::Names)
                    definition.m_names[i] = value;
                else
                    (read == Read::Flags ? definition.m_enable : definition.m_modify)[i] =
                        std::atoi(value.c_str());
            }
        }
        doc.LeaveElement();
    }
    return true;
}

void CCentreService::LoadDeviceTypeDefinition(const std::string& path) {
    const std::string folder = plat::GetExeFolder();
    const std::string cache = plat::JoinPath(folder, DefinitionCacheName(FileNameOf(path)));
    std::string source = cache;
    if (!plat::FileExists(cache)) {
        std::string bytes;
        if (plat::ReadFile(path, bytes))
            plat::WriteFileAtomic(cache, bytes);
        source = path;
    }
    DeviceTypeDef definition;
    if (ReadDeviceTypeDefinition(source, definition)) {
        m_typeLoaded = true;
        g_DeviceTypes[definition.m_typeName] = definition;
        if (devicesChanged)
            devicesChanged();
    }
}

void CCentreService::DeviceListThread() {
    const std::string folder = plat::GetExeFolder();
    CXmlDocument doc;
    if (!doc.LoadFile(plat::JoinPath(folder, "TarvexX_DeviceID_Info.xml")))
        return;
    std::vector<DeviceInfo> list;
    std::set<std::string> types;
    if (doc.FindElement("GSM_DATA") && doc.EnterElement()) {
        while (doc.FindElement("GSM_DATA")) {
            DeviceInfo info{doc.GetAttribute("GSM_ID"), doc.GetAttribute("GSM_NAME"),
                            doc.GetAttribute("GSM_TYPE")};
            types.insert(info.GSM_TYPE);
            list.push_back(std::move(info));
        }
    }
    auto main = m_main.Port();
    main->Send(WM_CENTRE_DEVICE_LIST, 0, reinterpret_cast<plat::LPARAM>(&list));

    for (const std::string& type : types) {
        // A type name becomes a file name: one that is not a plain file name is not fetched.
        if (m_stop || !plat::IsPlainFileName(type))
            continue;
        if (plat::FileExists(plat::JoinPath(folder, type + ".xml"))) {
            const std::string reply = plat::JoinPath(folder, type + "_Type.xml");
            main->Send(WM_CENTRE_TYPE_FILE, 0, reinterpret_cast<plat::LPARAM>(&reply));
            continue;
        }
        m_typeLoaded = false;
        unsigned ended = 0;
        for (;;) {
            ended = m_client.TransfersEnded();
            if (m_stop ||
                m_client.StartTransfer(CCentreClient::TypeDefinitionKind, "T517T03$1:" + type + "$"))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The reply is loaded on the UI thread before its transfer counts as ended, so a
        // transfer that ended without setting the flag brought no definition.
        while (!m_stop && !m_typeLoaded && m_client.TransfersEnded() == ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}
