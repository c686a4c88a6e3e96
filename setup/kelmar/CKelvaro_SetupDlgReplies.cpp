// The reply dispatcher of the main window: what a logger's reply means for the command in flight,
// the address book, the pages and the link and Wi-Fi sequences.
#include "setup/kelmar/CKelvaro_SetupDlg.h"

#include "platform/ui/Prompt.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/IdentityReply.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/kelmar/CAddressBook.h"
#include "setup/kelmar/KelmarCommands.h"
#include "setup/kelmar/KelmarGlobals.h"
#include "setup/kelmar/KelmarText.h"
#include "setup/kelmar/pages/CEthernetSetting.h"
#include "setup/kelmar/pages/CKelvaroSetup.h"

#include <cctype>
#include <chrono>
#include <memory>
#include <thread>

namespace {
// Counts resends, not sends: refusals one to five each send the mode command again, and the sixth
// makes the counter 6, ends the sequence with RESULT_FAIL and empties the read queue.
constexpr int WorkModeRetryLimit = 5;

// Kept outside DispatchReply because each refusal arrives in a dispatch of its own. It goes back
// to 0 when the module link is made and again when the escape sequence completes, so each sequence
// has its full number of retries.
int WorkModeRetries = 0;
} // namespace

using kelmar_text::Contains;
using kelmar_text::InRange;
using kelmar_text::SixAfter;

// Works as a chain of cases: the two link commands first, by the record's id, then the Wi-Fi
// commands, by the global id, then the general path by id range. The Wi-Fi cases and a confirmed
// link return early. A link answer other than the expected "OK:0" or "OK:1" is marked as failed
// and goes on to the general path, which also writes it to the log.
void CKelvaro_SetupDlg::DispatchReply(int transport, const std::string& text) {
    if (transport != 3)
        return; // the datagram and raw serial transports are never opened
    ++m_dispatched;
    // Set while the handlers run, cleared however the outermost dispatch returns.
    const bool outer = !m_dispatching;
    m_dispatching = true;
    // A scope guard: unique_ptr does not call its deleter for a null pointer, so a nested dispatch
    // leaves the flag set for the outer one. MayStart reads this flag to let a handler send its
    // follow-up.
    const std::unique_ptr<bool, void (*)(bool*)> done(outer ? &m_dispatching : nullptr,
                                                      [](bool* flag) { *flag = false; });
    // A snapshot, because the handlers below may call SendNext, which overwrites the record's id.
    // The tests on id further down must still mean the command that was answered.
    const CommandRecord copy = m_comm.GetRecord();
    CommandRecord& record = m_comm.Record();
    const int id = copy.m_currentId;
    // SendNext sets both ids alike, but they can part: a batch row that times out has its record
    // id set to 0 while the global one stays CMD_BATCH.
    const int current = g_CurrentCommandId;

    if (id == CMD_LINK_LOGGER) {
        record.m_keepWaiting = 0;
        if (text == "OK:0") {
            record.m_resultCode = RESULT_SUCCESS;
            ShowCommandResult(3);
            m_linkMode = 0;
            if (m_connecting) {
                g_CurrentCommandId = CMD_FIRST_ENQUIRY;
                record.m_currentId = CMD_FIRST_ENQUIRY;
                // At connect the logger may have no address book entry yet, and SendDeviceCommand
                // sends nothing without one. The raw send does not set m_keepWaiting either; the
                // progress keeps running because StartCommandProgress has raised
                // g_ChainedCommandCount from 0 to 1.
                SendRawCommand(CSetupCodes::EnquiryCode() + "#CHEACK1#\r\n");
            } else {
                record.m_keepWaiting = 1;
                // A pending Wi-Fi restart takes the place of the usual read of the logger's
                // groups, since the restart command can go out only once the logger link is
                // confirmed.
                if (m_restartPending)
                    SendNext(CMD_WIFI_RESTART, CSetupCodes::SetupCode() + "#RSTWIF#\r\n");
                else
                    SendNext(CMD_GROUP1, CSetupCodes::EnquiryCode() + "#CHEACK1#\r\n");
            }
            return;
        }
        m_linkMode = -1;
        record.m_resultCode = RESULT_FAIL;
        ShowCommandResult(3);
    } else if (id == CMD_LINK_MODULE) {
        record.m_keepWaiting = 0;
        if (text == "OK:1") {
            record.m_resultCode = RESULT_SUCCESS;
            ShowCommandResult(3);
            m_linkMode = 1;
            WorkModeRetries = 0;
            // Only queued here. The order on the line is "+++", then the work mode command, then
            // these five reads from 6016 to 6025, each sent when the reply before it has been
            // judged.
            g_WifiReadQueue = {{6016, "AT+WSSSID\r\n"},
                               {6018, "AT+WSKEY\r\n"},
                               {6020, "AT+WANN\r\n"},
                               {6023, "AT+NETP\r\n"},
                               {6025, "AT+TCPTO\r\n"}};
            SendNext(CMD_WIFI_ESCAPE, "+++");
            return;
        }
        record.m_resultCode = RESULT_FAIL;
        ShowCommandResult(3);
        m_linkMode = -1;
    } else if (current == CMD_WIFI_RESTART) {
        // Cleared whatever the answer is, so that the next confirmed logger link reads the groups
        // instead of restarting again.
        m_restartPending = 0;
        LogReceivedReply(text);
        record.m_keepWaiting = 0;
        if (Contains(text, "Set success")) {
            record.m_resultCode = RESULT_SUCCESS;
            ShowCommandResult(3);
            m_wizardStep = 2;
            if (m_hooks.clearDevicePages)
                m_hooks.clearDevicePages();
            m_devicePages->show();
            m_wifiPage->hide();
            ShowTitle(" Setup  >  " + m_modelName);
            SetItemText(IDC_NEXT, "Finish");
            EnableItem(IDC_BACK, true);
            // Links to the logger again after the restart. With m_restartPending now 0, its "OK:0"
            // leads on to CMD_GROUP1 unless a connect is under way.
            SendNext(CMD_LINK_LOGGER, "#TORTU#");
        } else {
            // A restart the logger did not confirm is a failure, not a refused password.
            record.m_resultCode = RESULT_FAIL;
            ShowCommandResult(3);
            plat::MessageBox(this, "WiFi Reset fail!");
        }
        return;
    } else if (IsWifiCommandId(current)) {
        std::string reply = text;
        // Replies to these ids can come in several pieces over several dispatches. If "+o" arrives
        // first and "k" later, the first dispatch returns with the command still awaited, and the
        // second judges the joined "+ok".
        if (current == 6017 || current == 6019 || current == 6021 || current == 6024 || current == 6026) {
            if (!AppendReplyPiece(g_WifiReplyBuffer, reply))
                return; // a module that never ends its answer: dropped whole
            // A refusal ends the reply as well: kept waiting, it would be joined to the next one.
            if (!Contains(g_WifiReplyBuffer, "+ok") && !Contains(g_WifiReplyBuffer, "+ERR"))
                return;
            reply = g_WifiReplyBuffer;
            g_WifiReplyBuffer.clear();
        }
        LogReceivedReply(reply);
        // Settles the command in flight: a parse result of -1 is a failure, except for
        // CMD_WIFI_FIRST, and without a parser hook the reply counts as success. It must run
        // before the next SendNext, because it clears m_keepWaiting and hides the progress, which
        // would end the wait for a command just sent.
        auto judge = [&] {
            const int parsed = m_hooks.parseModuleReply ? m_hooks.parseModuleReply(current, reply) : 0;
            record.m_resultCode = parsed == -1 && current != CMD_WIFI_FIRST ? RESULT_FAIL : RESULT_SUCCESS;
            record.m_keepWaiting = 0;
            ShowCommandResult(3);
        };
        if (current == CMD_WIFI_ESCAPE) {
            // The module's "a" is answered with "a" under the same id, so the following reply
            // comes back to this case and, if it is anything else, moves on to the work mode.
            if (reply == "a") {
                SendNext(CMD_WIFI_ESCAPE, "a");
                return;
            }
            judge();
            WorkModeRetries = 0;
            SendNext(CMD_WIFI_WORK_MODE, "AT+WMODE=STA\r\n");
            return;
        }
        if (current == CMD_WIFI_WORK_MODE) {
            // Both the echoed command and the error code are required. Any other reply to the work
            // mode command is judged below and starts the queued reads.
            if (Contains(reply, "AT+WMODE=STA") && Contains(reply, "+ERR=-1")) {
                judge();
                // A module that keeps refusing is not asked for ever.
                if (++WorkModeRetries <= WorkModeRetryLimit) {
                    SendNext(CMD_WIFI_WORK_MODE, "AT+WMODE=STA\r\n");
                } else {
                    // Set again after judge(), whose verdict depends on the parser hook and may
                    // have been a success.
                    record.m_resultCode = RESULT_FAIL;
                    ShowCommandResult(3);
                    g_WifiReadQueue.clear();
                }
                return;
            }
            if (m_hooks.resetWifiModeControls)
                m_hooks.resetWifiModeControls();
        }
        judge();
        if (!g_WifiReadQueue.empty()) {
            // Copied before the erase, which would leave a reference to the first element
            // dangling. The Stop button empties this queue, so after a stop the reply in hand is
            // still judged but no further read goes out.
            const auto next = *g_WifiReadQueue.begin();
            g_WifiReadQueue.erase(g_WifiReadQueue.begin());
            SendNext(next.first, next.second);
        }
        return;
    }

    // The general path.
    const bool passwordError = text == "Password is error!";
    if (passwordError) {
        record.m_resultCode = RESULT_PASSWORD;
        record.m_keepWaiting = 0;
    } else {
        // Waiting stays on unless a handler ends it. A handler that returns early, as for an
        // enquiry reply without "#STC1:", so leaves the progress running for the real answer.
        record.m_keepWaiting = 1;
    }
    if (m_connecting) {
        if (passwordError) {
            ShowCommandResult(3);
            return;
        }
        // The first answer that is not a password refusal ends the connect phase, before its
        // content is judged. A refusal returns above and leaves the phase open.
        m_connecting = 0;
    }
    if (passwordError) {
        // The refusal stands: no handler turns it into another result, nothing is chained.
        g_ChainedCommandCount = 0;
        // A refused batch row is passed to the batch's own hook and does not touch the result
        // line, which belongs to the whole run.
        if (id == CMD_BATCH) {
            if (m_hooks.onBatchReply)
                m_hooks.onBatchReply(text);
        } else {
            ShowCommandResult(3);
            // A record run waits for this answer: it ends there.
            if (id == CMD_RECORD_QUERY || id == CMD_RECORD_RANGE)
                RecordReply(id, text);
        }
    } else if (id == CMD_RESET) {
        OnInitReply(text, id, transport);
    } else if (InRange(id, 10000, 10010) || id == CMD_GROUP0 || id == CMD_RELAY_STATUS ||
               id == CMD_SENSOR_GROUP3) {
        OnEnquiryReply(text, id, transport);
    } else if (id == CMD_STATUS || id == CMD_RECORD_QUERY || id == CMD_RECORD_RANGE) {
        OnRecordDataReply(text, id, transport);
    } else if (InRange(id, 11002, 11029) || InRange(id, 15031, 15034) || InRange(id, 16001, 16009)) {
        OnSetReply(text, id, transport);
    } else if (InRange(id, 12000, 12060) || InRange(id, 12080, 12083) || InRange(id, 13001, 13107) ||
               InRange(id, 14001, 14106) || InRange(id, 15000, 15024) || InRange(id, 19000, 19045) ||
               id == 19055 || InRange(id, 20031, 20038)) {
        OnSettingReply(text, id, transport);
    } else if (InRange(id, 19100, 19146)) {
        OnAlertTextReadReply(text, id, transport);
    } else if (id == CMD_ALERT_TEXT_SET) {
        OnAlertTextSetReply(text, id, transport);
    } else if (id == CMD_CALIBRATION || id == CMD_CALIBRATION_STATUS) {
        OnCalibrationReply(text, id, transport);
    } else if (id == CMD_BATCH) {
        // The record is settled before the hook is told. If the hook sends the next row, running
        // this handler afterwards would clear the wait for that new row.
        OnBatchCommandReply(text, id, transport);
        if (m_hooks.onBatchReply)
            m_hooks.onBatchReply(text);
    } else {
        // Nobody reads this reply: nothing is left to wait for.
        record.m_keepWaiting = 0;
    }
    LogReceivedReply(ShortenStationFields(text));
}

// The first enquiry identifies the logger and creates its address book entry. Every other enquiry
// hands its text to the pages and then either sends the next group of its chain or ends with
// success.
void CKelvaro_SetupDlg::OnEnquiryReply(const std::string& text, int id, int transport) {
    CommandRecord& record = m_comm.Record();
    if (id == CMD_FIRST_ENQUIRY) {
        // Another reply than the identity is no answer to this enquiry: the progress waits on.
        if (!Contains(text, "#STC1:"))
            return;
        // The model name follows from the identity: no model key gives "Kelmar-B", code '0'
        // "Kelmar-A", code '1' "Kelmar-B", and another character stands for itself, so '7' gives
        // "7". A key without a code leaves the name empty, and the reply is refused below.
        LoggerIdentity identity;
        ReadIdentityReply(text, identity);
        std::string model;
        if (!identity.hasModelKey)
            model = "Kelmar-B";
        else if (identity.modelCode)
            model = identity.modelCode == '0'   ? "Kelmar-A"
                    : identity.modelCode == '1' ? "Kelmar-B"
                                                : std::string(1, identity.modelCode);
        const std::string& deviceId = identity.deviceId;
        const std::string& enquiry = identity.enquiryPassword;
        const std::string& setup = identity.setupPassword;
        // Refused before anything is stored, so the address book and the pages keep what they had.
        if (!identity.whole || model.empty()) {
            record.m_resultCode = RESULT_DATA;
            record.m_keepWaiting = 0;
            ShowCommandResult(3);
            g_ChainedCommandCount = 0;
            plat::MessageBox(this, IdentityRefusedText, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
            return;
        }
        SetConnectedLogger(deviceId, model, transport == 3 ? "USB" : "");
        AddressBookRecord entry;
        entry.Device_ID = deviceId;
        entry.Device_Type = model;
        entry.Enquiry_PWD = enquiry;
        entry.Setup_PWD = setup;
        entry.Device_USBCom = record.m_portText;
        entry.m_usbLink = transport == 3 ? 1 : 0;
        // Replaces the whole entry if this ID is already in the book. SendDeviceCommand sends
        // nothing while m_deviceId has no entry, so later commands depend on this step.
        g_AddressBook[deviceId] = entry;
        if (m_hooks.setModelName)
            m_hooks.setModelName(model);
        TellPagesDeviceId(deviceId);
        RefreshBook();
        m_addressBook->ShowEntry(deviceId, enquiry, setup, record.m_portText);
        record.m_resultCode = RESULT_SUCCESS;
        record.m_lastAnsweredId = CMD_FIRST_ENQUIRY;
        record.m_keepWaiting = 0;
        ShowCommandResult(3);
        g_ChainedCommandCount = 0;
        return;
    }

    if (id == CMD_GROUP1) {
        // Read as at connect: a torn identity would show garbage as the logger's ID and passwords.
        LoggerIdentity identity;
        // Only a reply recognised as an identity but incomplete is stopped here. One for which
        // ReadIdentityReply returns false goes on to the pages like any other group.
        if (ReadIdentityReply(text, identity) && !identity.whole) {
            record.m_resultCode = RESULT_DATA;
            record.m_keepWaiting = 0;
            ShowCommandResult(3);
            g_ChainedCommandCount = 0;
            plat::MessageBox(this, IdentityRefusedText, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
            return;
        }
    }
    PageReply(id, text);
    const int tab = CurrentTab();
    // Stays 0 when the chain ends here. The order of the cases matters: on tab 2 a CMD_GROUP4
    // reply leads to CMD_SENSOR_GROUP3 even if it contains "#STC5:", because that case is tested
    // first.
    int nextId = 0;
    std::string word;
    if (id == CMD_GROUP1) {
        nextId = CMD_GROUP2, word = "#CHEACK2#";
    } else if (id == CMD_GROUP3 && tab == 3) {
        nextId = CMD_GROUP4, word = "#CHEACK4#";
    } else if (id == CMD_GROUP4 && tab == 2) {
        nextId = CMD_SENSOR_GROUP3, word = "#CHEACK3#";
    } else if ((id == CMD_GROUP4 || id == CMD_GROUP5) && Contains(text, "#STC5:")) {
        nextId = CMD_RELAY_STATUS, word = "#STATUS#";
    } else if (id == CMD_GROUP8) {
        // The same word is sent a second time under another id. That id has no case here, so the
        // chain ends after the repeat instead of looping.
        nextId = CMD_GROUP8_AGAIN, word = "#CHEACK8#";
    }
    if (nextId) {
        record.m_keepWaiting = 0;
        // Leaves a short gap between the reply and the next command; the calling thread is blocked
        // for these 10 ms. The send then restarts the tick count, so each command of a chain has
        // the full time-out to itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        SendNext(nextId, CSetupCodes::EnquiryCode() + word);
        return;
    }
    record.m_resultCode = RESULT_SUCCESS;
    record.m_lastAnsweredId = id;
    record.m_keepWaiting = 0;
    ShowCommandResult(3);
    g_ChainedCommandCount = 0;
}

// Moves the connected logger's entry to its new key and leaves none under the old one. Nothing
// happens if the ID is unchanged or has no entry; an entry already stored under the new ID is
// overwritten.
void CKelvaro_SetupDlg::StoreConnectedId(const std::string& newId) {
    auto it = g_AddressBook.find(m_deviceId);
    if (newId == m_deviceId || it == g_AddressBook.end())
        return;
    // A copy, since the erase on the next line invalidates the iterator.
    AddressBookRecord moved = it->second;
    g_AddressBook.erase(it);
    moved.Device_ID = newId;
    moved.m_usbLink = 1;
    g_AddressBook[newId] = moved;
    // Must follow the move: SendDeviceCommand looks up m_deviceId in the book and would refuse
    // every command under the old ID.
    m_deviceId = newId;
    SetItemText(IDC_MAIN_DEVICE_ID, newId);
    RefreshBook();
    TellPagesDeviceId(newId);
}

// The book keeps the passwords as given, while the two fields on the page show them masked.
// Without an entry for the connected logger nothing changes.
void CKelvaro_SetupDlg::StoreConnectedPasswords(const std::string& enquiry, const std::string& setup) {
    auto it = g_AddressBook.find(m_deviceId);
    if (it == g_AddressBook.end())
        return;
    it->second.Enquiry_PWD = enquiry;
    it->second.Setup_PWD = setup;
    RefreshBook();
    m_addressBook->SetItemText(IDC_BOOK_ENQUIRY_PWD, MaskedSecret(enquiry));
    m_addressBook->SetItemText(IDC_BOOK_SETUP_PWD, MaskedSecret(setup));
}

// On success the new ID, passwords or settings are read from the remembered command text, not from
// the reply. A command that was not remembered still counts as a success but updates nothing here.
void CKelvaro_SetupDlg::OnSetReply(const std::string& text, int id, int) {
    CommandRecord& record = m_comm.Record();
    std::string sent;
    if (Contains(text, "Set success!")) {
        if (id == CMD_SET_STATION && g_LastCommandMap.Get(id, sent)) {
            const std::string newId = SixAfter(sent, "#ST:");
            if (!newId.empty())
                StoreConnectedId(newId);
        } else if (id == CMD_SET_PASSWORDS && g_LastCommandMap.Get(id, sent)) {
            // The new passwords belong to the logger they were set on: the connected one.
            const std::string enquiry = SixAfter(sent, "#PS:");
            const std::string setup = SixAfter(sent, "#PS:", 7);
            // Both or neither: storing half a pair would leave the entry with an empty password.
            if (!enquiry.empty() && !setup.empty())
                StoreConnectedPasswords(enquiry, setup);
        } else if ((id == 11009 || id == 11021 || InRange(id, 15031, 15034) || InRange(id, 16001, 16009)) &&
                   g_LastCommandMap.Get(id, sent)) {
            // The pages receive the command that was sent, so they can show the values the logger
            // has just accepted.
            PageReply(id, sent);
        }
        record.m_resultCode = RESULT_SUCCESS;
        record.m_keepWaiting = 0;
    } else if (Contains(text, "fail")) {
        record.m_resultCode = RESULT_FAIL;
        record.m_keepWaiting = 0;
    } else if (Contains(text, "initialize succesed!")) {
        // Ends the wait but leaves the result code as it was.
        record.m_keepWaiting = 0;
    } else {
        record.m_resultCode = RESULT_DATA;
        record.m_keepWaiting = 0;
    }
    // The result line is not written here. With the wait over and the count at 0, the next
    // progress tick finds the command finished and calls ShowCommandResult.
    g_ChainedCommandCount = 0;
}

// ShowCommandResult also clears m_keepWaiting, which the dispatcher set before calling this
// handler.
void CKelvaro_SetupDlg::OnSettingReply(const std::string& text, int, int) {
    CommandRecord& record = m_comm.Record();
    record.m_resultCode = Contains(text, "Set success!") ? RESULT_SUCCESS
                          : Contains(text, "fail")       ? RESULT_FAIL
                                                         : RESULT_DATA;
    ShowCommandResult(3);
}

void CKelvaro_SetupDlg::OnBatchCommandReply(const std::string& text, int, int) {
    CommandRecord& record = m_comm.Record();
    // The exact form of an ID change: 5 characters of "#STS:", a six-character ID, one character
    // that is not checked, and 13 of "Set success!#", together 25.
    if (text.size() == 25 && text.compare(0, 5, "#STS:") == 0 &&
        text.compare(text.size() - 13, 13, "Set success!#") == 0) {
        const std::string newId = text.substr(5, 6);
        if (newId != m_deviceId) {
            auto it = g_AddressBook.find(m_deviceId);
            if (it != g_AddressBook.end()) {
                // Unlike StoreConnectedId, this keeps the old entry, only marked as no longer
                // linked. The new ID gets a copy with the factory passwords and the link mark.
                it->second.m_usbLink = 0;
                AddressBookRecord copy = it->second;
                copy.Device_ID = newId;
                copy.Enquiry_PWD = CSetupCodes::FactoryEnquiryPassword();
                copy.Setup_PWD = CSetupCodes::FactorySetupPassword();
                copy.m_usbLink = 1;
                g_AddressBook[newId] = copy;
            }
            m_deviceId = newId;
            SetItemText(IDC_MAIN_DEVICE_ID, newId);
            RefreshBook();
            TellPagesDeviceId(newId);
        }
    }
    if (Contains(text, "Set success!"))
        record.m_resultCode = RESULT_SUCCESS;
    else if (Contains(text, "fail"))
        record.m_resultCode = RESULT_FAIL;
    // Also stops the row's time-out, which OnTimer counts only while a reply is awaited. A reply
    // with neither word leaves the result code as the send set it.
    record.m_keepWaiting = 0;
    g_ChainedCommandCount = 0;
}

void CKelvaro_SetupDlg::OnRecordDataReply(const std::string& text, int id, int) {
    CommandRecord& record = m_comm.Record();
    record.m_lastAnsweredId = id;
    record.m_keepWaiting = 0;
    if (Contains(text, "STD:") || (Contains(text, "STA:") && id == CMD_STATUS)) {
        record.m_resultCode = RESULT_SUCCESS;
        // Shown before the page gets the data: if the page asks for the next record from
        // RecordReply, showing the result afterwards would end that new wait.
        ShowCommandResult(3);
        std::string shortened = text;
        int pos = 0;
        while (true) {
            int at = -1;
            GetReplyField(shortened, "STD:", pos, &at);
            if (at < 0)
                break;
            // The search starts at the colon of "STD:", three characters on, so the field is the
            // one right after it. A field of ten or more characters is cut to its first six
            // wherever it occurs in the text: "1234567890" becomes "123456".
            const std::string field = GetReplyField(shortened, ":", at + 3);
            if (field.size() >= 10)
                for (std::size_t f = shortened.find(field); f != std::string::npos;
                     f = shortened.find(field, f + 6))
                    shortened.replace(f, field.size(), field.substr(0, 6));
            // Continues behind this "STD:", so the same one is not found again. With one at 20,
            // the next search starts at 24.
            pos = at + 4;
        }
        RecordReply(id, shortened);
        return;
    }
    record.m_resultCode = RESULT_FAIL;
    // No record in the answer: the record page ends the run that waits for it, and the result
    // line then shows the failure rather than a download in progress.
    if (id != CMD_STATUS)
        RecordReply(id, text);
    ShowCommandResult(3);
}

// Only the exact success text resets the entry to ID "000000" and the factory passwords. The entry
// keeps its key in the book, so lookups by m_deviceId still find it.
void CKelvaro_SetupDlg::OnInitReply(const std::string& text, int id, int) {
    CommandRecord& record = m_comm.Record();
    if (text == "initialize succesed!") {
        auto it = g_AddressBook.find(m_deviceId);
        if (it != g_AddressBook.end()) {
            it->second.Device_ID = "000000";
            it->second.Enquiry_PWD = CSetupCodes::FactoryEnquiryPassword();
            it->second.Setup_PWD = CSetupCodes::FactorySetupPassword();
            it->second.m_usbLink = 1;
            RefreshBook();
            TellPagesDeviceId(m_deviceId);
        }
        PageReply(id, text);
        record.m_resultCode = RESULT_SUCCESS;
    } else {
        record.m_resultCode = RESULT_FAIL;
    }
    ShowCommandResult(3);
}

// Calibration takes two replies: the confirmed scale triggers a status read, and the pages receive
// that reading under CMD_CALIBRATION_STATUS when it arrives. A refusal goes to the pages under
// CMD_CALIBRATION instead, and no status is requested.
void CKelvaro_SetupDlg::OnCalibrationReply(const std::string& text, int id, int) {
    if (id == CMD_CALIBRATION) {
        // A refused scale leaves the logger's readings on its old scale: no factor can come of them.
        if (!Contains(text, "Set success!")) {
            CommandRecord& record = m_comm.Record();
            record.m_resultCode = Contains(text, "fail") ? RESULT_FAIL : RESULT_DATA;
            PageReply(CMD_CALIBRATION, text);
            ShowCommandResult(3);
            return;
        }
        SendNext(CMD_CALIBRATION_STATUS, CSetupCodes::EnquiryCode() + "#STATUS#");
        return;
    }
    PageReply(CMD_CALIBRATION_STATUS, text);
    ShowCommandResult(3);
}

void CKelvaro_SetupDlg::OnAlertTextReadReply(const std::string& text, int id, int) {
    // A reply without the arrow is not taken as the answer: the wait set by the dispatcher stays
    // on.
    if (!Contains(text, "->"))
        return;
    // Each block of eleven ids is reported to the pages under its first id, so 19125 becomes
    // 19122. Ids 19144 to 19146 give 0: no page is told, yet the read still counts as a success.
    const int group = InRange(id, 19100, 19110)   ? 19100
                      : InRange(id, 19111, 19121) ? 19111
                      : InRange(id, 19122, 19132) ? 19122
                      : InRange(id, 19133, 19143) ? 19133
                                                  : 0;
    if (group)
        PageReply(group, text);
    m_comm.Record().m_resultCode = RESULT_SUCCESS;
    ShowCommandResult(3);
}

// Only records the outcome and ends the wait; the progress timer writes the result line. A reply
// with neither word leaves the result code unchanged.
void CKelvaro_SetupDlg::OnAlertTextSetReply(const std::string& text, int, int) {
    CommandRecord& record = m_comm.Record();
    if (Contains(text, "Set success!"))
        record.m_resultCode = RESULT_SUCCESS;
    else if (Contains(text, "fail"))
        record.m_resultCode = RESULT_FAIL;
    record.m_keepWaiting = 0;
}
