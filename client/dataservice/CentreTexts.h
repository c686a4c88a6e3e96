// The texts the main window shows for data-service replies and socket errors.
#pragma once

#include <string>

// The message for a reply or status text: texts of the service ("T517T...") by their codes,
// any other text as it stands.
std::string QueryReplyText(const std::string& text);
// The text of a Windows Sockets error code; empty for a code without one.
std::string SocketErrorText(int code);
// The Windows Sockets code of a POSIX errno, for SocketErrorText; 0 when none fits.
int SocketErrorCode(int posixError);
