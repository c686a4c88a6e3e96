// The connected logger's identity from its "#STC1:" reply: the station ID (the six characters
// after the reply's first ":"), the character after "DC:" (the model) and the two passwords
// after "PS:". Both tools book a logger only from a whole reply.
#pragma once

#include <string>

struct LoggerIdentity {
    std::string deviceId;
    std::string enquiryPassword;
    std::string setupPassword;
    bool hasModelKey = false; // "DC:" was present
    char modelCode = 0;       // the character after "DC:"; 0 when none or ";"
    // The ID ends its field with "," or ";" and both passwords are six digits or letters.
    bool whole = false;
};

// Six digits or letters: a station ID or a password as the logger keeps them.
bool IsCredential(const std::string& text);

// False when the reply holds no "#STC1:"; otherwise `identity` is what it holds, `whole` telling
// whether that can be booked.
bool ReadIdentityReply(const std::string& reply, LoggerIdentity& identity);

// What either tool tells when it refuses a reply that is not whole.
inline constexpr const char* IdentityRefusedText =
    "The logger's identity reply is incomplete or malformed (device ID, model or passwords). Nothing "
    "was added to the address book; connect again.";
