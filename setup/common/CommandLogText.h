// What the command logs of the setup tools show of a sent command or a received reply:
// passwords and the Wi-Fi key never appear in clear.
#pragma once

#include <string>

// False when the text is not logged at all (password settings). The access code in front is
// taken off, and a Wi-Fi key is masked.
bool SentLogText(const std::string& text, std::string& shown);
// The passwords of a parameter group and a Wi-Fi key masked. `commandId` tells the module's key
// read (6018) and key write (6019), whose answers carry the key.
std::string ReceivedLogText(const std::string& reply, int commandId);
// Asterisks for a secret on screen.
std::string MaskedSecret(const std::string& secret);
