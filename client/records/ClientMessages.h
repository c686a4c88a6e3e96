// The client's application messages, one place for every number, so no two windows can
// disagree on one.
#pragma once

#include "platform/ui/Messages.h"

inline constexpr unsigned WM_LIVE_COMMAND = plat::WM_USER + 2; // code in lParam
// lParam 0 running, 1 stopped, 2 running but refusing new loggers (no descriptor left, or
// accepting has failed for a second and more; wParam: the loggers refused so far).
inline constexpr unsigned WM_LINK_STATE = plat::WM_USER + 12;
inline constexpr unsigned WM_LIVE_CHECK = plat::WM_USER + 17;     // lParam 0 began, 1 start one, 2 ended
inline constexpr unsigned WM_PROGRESS_CLOSE = plat::WM_USER + 21; // lParam 1: every logger answered
inline constexpr unsigned WM_LIVE_RECORD = plat::WM_USER + 101;   // lParam const tagdatastruct*
// The passive link's records in batches, once per round of its event loop, sent on the UI
// thread: lParam const std::vector<tagdatastruct>*, valid only during the call, the records in
// arrival order (each logger's in its own order). A view that takes the batch whole returns 1;
// when it returns 0 (or does not handle the message) it is sent the records one by one in
// WM_LIVE_RECORD at once. Until the view has taken a batch the link reads nothing more from
// the loggers whose records it holds.
inline constexpr unsigned WM_LIVE_RECORDS = plat::WM_USER + 104;
// lParam the reply point: const RelayReplyPoint* (RelayCommandSender.h), laid out as TimeData.
inline constexpr unsigned WM_RELAY_RESULT = plat::WM_USER + 102;
// A relay command that did not succeed (RelayCommandSender.h): wParam RelayFailure, lParam
// const RelayReplyPoint*.
inline constexpr unsigned WM_RELAY_FAILED = plat::WM_USER + 103;
// Record download (RecordDownload.h): WM_HISTORY_COMMAND to the history view, code in lParam;
// WM_DOWNLOAD_PROGRESS to the main window for its download bar, wParam DownloadBar, lParam value.
inline constexpr unsigned WM_HISTORY_COMMAND = plat::WM_USER + 2;
inline constexpr unsigned WM_DOWNLOAD_PROGRESS = plat::WM_USER + 162;
// Record download -> history view: loggers left unread or no record at all; lParam const
// std::string* (the text to show), valid while the send lasts.
inline constexpr unsigned WM_DOWNLOAD_REPORT = plat::WM_USER + 170;
// History view -> main window: lParam 1 starts the record download of g_HistoryQueryDevices.
inline constexpr unsigned WM_HISTORY_DOWNLOAD = plat::WM_USER + 15;
// The listener reports its bound socket to the main window (wParam: the link's run number).
inline constexpr unsigned WM_LINK_BOUND = plat::WM_USER + 160;
// The passive link to the main window (wParam: the run number): batches of records wait for the
// live view (lParam 0; the main window takes them from the link); accepting loggers fails (lParam 1: they are
// refused) or works again (lParam 0).
inline constexpr unsigned WM_LINK_RECORDS = plat::WM_USER + 163;
inline constexpr unsigned WM_LINK_TROUBLE = plat::WM_USER + 164;
// Configuration page <-> main window.
inline constexpr unsigned WM_LINK_START = plat::WM_USER + 11;    // to the main window, 0, 0
inline constexpr unsigned WM_LINK_STOP = plat::WM_USER + 13;     // to the main window, 0, 0
inline constexpr unsigned WM_CONFIG_RELOAD = plat::WM_USER + 16; // lParam 1: set the book files again
inline constexpr unsigned WM_CONFIG_MODE = plat::WM_USER + 105;  // show the link mode's controls
// Editable list control -> its parent (application range, 0x8000 up).
inline constexpr unsigned WM_COMBOLIST_ITEMS =
    0x8000 + 1020; // wParam column, lParam std::vector<std::string>*
inline constexpr unsigned WM_COMBOLIST_EDITED = 0x8000 + 1021; // wParam list id, lParam const CellEditResult*
// Configuration page, to itself: a worker thread's text for the e-mail result box.
inline constexpr unsigned WM_MAIL_RESULT = plat::WM_USER + 161; // lParam const std::string*
// Data service (main window): a request of a data page, wParam kind, lParam const std::string*;
// the client's reports, wParam kind, lParam const std::string* (a status or reply text, or the
// path of a complete reply file); a text to send by UDP, wParam const std::string*, lParam 0
// to show the progress window as well.
inline constexpr unsigned WM_CENTRE_REQUEST = plat::WM_USER + 1;
inline constexpr unsigned WM_CENTRE_FILE_READY = plat::WM_USER + 2;
inline constexpr unsigned WM_CENTRE_REPLY = plat::WM_USER + 10;
inline constexpr unsigned WM_CENTRE_UDP_SEND = plat::WM_USER + 14;
// Main window -> record list page: its records are in dataqs.xml.
inline constexpr unsigned WM_RECORDS_READY = plat::WM_USER + 20;
// The device list worker hands its results to the UI thread, which alone writes the tables:
// lParam std::vector<DeviceInfo>* (the new list), and const std::string* (a definition file).
// Numbers of their own: the device link's messages to the main window take 163 and 164.
inline constexpr unsigned WM_CENTRE_DEVICE_LIST = plat::WM_USER + 166;
inline constexpr unsigned WM_CENTRE_TYPE_FILE = plat::WM_USER + 167;
// The data-service client -> main window: an exchange or a transfer has ended, after its other
// reports (wParam kind, lParam 0).
inline constexpr unsigned WM_CENTRE_DONE = plat::WM_USER + 168;
// Setup page, to itself: a worker thread's text for one of its status boxes (wParam the box's
// control id, lParam const std::string*). Record list page, from its worker and from the main
// window's data-service side: the tip's text (wParam 1: only when the tip is empty).
inline constexpr unsigned WM_PAGE_STATUS = plat::WM_USER + 165;
