// "Tollmere --add-user NAME": makes the data-service account NAME, or gives it a new password,
// in the accounts file of `folder`. The password is read from `input`: typed twice without
// echo after a prompt on that terminal, or one line of it when it is no terminal (a script's
// pipe). What it did, or why not, goes to `messages`; the result is the program's exit code.
#pragma once

#include <ostream>
#include <string>

namespace centre {

class AccountCommand {
public:
    static int AddUser(const std::string& name, const std::string& folder, int input, std::ostream& messages,
                       int iterations = 0);
    // One line from `input` (without its line end); on a terminal after `prompt` and without
    // echo. False at its end or on an error.
    static bool ReadSecretLine(int input, const std::string& prompt, std::ostream& messages,
                               std::string& line);
};

} // namespace centre
