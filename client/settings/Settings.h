// The client's start-up and link settings (SystemPara.ini) and its alarm e-mail account
// (EmailPara.ini), both in the program folder, and the folder every client path starts from.
#pragma once

#include "shared/util/Guarded.h"

#include <string>

struct SystemSettings {
    int RunMode = 1;     // 1 direct mode, 0 server mode
    int LinkMode = 0;    // 0 passive link, 1 active link
    int PageProfile = 0; // 0 to 2
    int AutoLogin = 0;
    std::string ServerIP; // not stored: set by the server Connect
    std::string ServerPort = "6001";
    int ServerProtocol = 0; // 0 UDP, 1 TCP
    int ClientProtocol = 1; // polling runs only over TCP (1)
    std::string UploadInterval = "00";
};

struct MailSettings {
    std::string Address;
    std::string Server;
    std::string Port = "25";
    std::string PW; // in the clear in memory only; sealed in the file (see MailPasswordUnopened)
    std::string AUTH = "Authentication Login";
    std::string Adress1;
    std::string Adress2;
    std::string Adress3;
    int Adress1Enable = 0;
    int Adress2Enable = 0;
    int Adress3Enable = 0;
    // [O_Email_Para] Timeout: seconds one whole mail exchange may take (connect to QUIT). Read
    // when the file has it; the writers leave the key as the user set it.
    int Timeout = 30;
};

// Written on the UI thread only, while the link that reads it is stopped.
extern SystemSettings g_Settings;
// The alarm e-mail thread reads it while the configuration page may change it.
extern Guarded<MailSettings> g_MailSettings;

// The folder of the running program, without a trailing separator.
std::string GetExeFolder();

void ReadSystemSettings(const std::string& folder);
void WriteSystemSettings(const std::string& folder);
void ReadMailSettings(const std::string& folder);
void WriteMailSettings(const std::string& folder);

// True when the stored PW could not be opened with this user's key (EmailPara.ini came from
// another user or machine): PW then holds the sealed text as read, which is written back as it
// stands and is never used to log in.
bool MailPasswordUnopened(const MailSettings& settings);
