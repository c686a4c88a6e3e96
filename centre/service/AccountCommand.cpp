/*
 * Makes a data-service account, or changes its password, from the command line. AddUser checks the
 * name before it asks for anything, gets the password through ReadSecretLine and leaves hashing
 * and storing to AccountFile. At a terminal the password is read twice, each time under a NoEcho
 * guard. Each failure writes its reason and returns 1.
 */
#include "centre/service/AccountCommand.h"

#include "centre/service/AccountFile.h"
#include "platform/system/System.h"

#include <cerrno>
#include <termios.h>
#include <unistd.h>

namespace centre {

namespace {

// Echo off while it lives, and back as it was however the read ends.
class NoEcho {
public:
    explicit NoEcho(int fd) : m_fd(fd) {
        if (tcgetattr(fd, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // In the terminal's line mode ECHONL still shows the line end, so the cursor moves down
        // although the password stays hidden.
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH also drops what was typed before the change. If the change fails, m_on stays
        // false and the destructor has nothing to put back.
        m_on = tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~NoEcho() {
        if (m_on)
            tcsetattr(m_fd, TCSADRAIN, &m_saved);
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    int m_fd;
    termios m_saved{};
    bool m_on = false;
};

// Reads one byte at a time, so nothing past the line end is taken and the second password is still
// there for the next call.
bool ReadLine(int fd, std::string& line) {
    line.clear();
    for (;;) {
        char c = 0;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // A last line without a line end still counts; an input that ends at once does not.
        if (n <= 0)
            return !line.empty();
        if (c == '\n')
            break;
        if (line.size() > 4096)
            return false;
        line += c;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace

bool AccountCommand::ReadSecretLine(int input, const std::string& prompt, std::ostream& messages,
                                    std::string& line) {
    if (!isatty(input))
        return ReadLine(input, line);
    // Echo goes off before the prompt shows, so nothing typed after it is ever shown. The prompt
    // goes to the terminal itself, where the password is typed, whatever the messages go to.
    NoEcho quiet(input);
    if (write(input, prompt.data(), prompt.size()) < 0)
        messages << prompt << std::flush;
    return ReadLine(input, line);
}

int AccountCommand::AddUser(const std::string& name, const std::string& folder, int input,
                            std::ostream& messages, int iterations) {
    if (!AccountFile::ValidName(name)) {
        messages
            << "Tollmere: \"" << name
            << "\" cannot be an account name: 1 to 64 printable characters without blanks, \",\", \":\" or "
               "\"$\"\n";
        return 1;
    }
    const AccountFile accounts(plat::JoinPath(folder, "Accounts.txt"));
    std::string password, again;
    if (!ReadSecretLine(input, "Password for " + name + ": ", messages, password)) {
        messages << "Tollmere: no password was given\n";
        return 1;
    }
    if (isatty(input) && (!ReadSecretLine(input, "The same again: ", messages, again) || again != password)) {
        messages << "Tollmere: the two passwords differ; nothing was changed\n";
        return 1;
    }
    // Asked before SetPassword writes the file, because afterwards the account would be found in
    // either case.
    const bool existed = accounts.HasAccount(name);
    std::string error;
    if (!accounts.SetPassword(name, password, error, iterations ? iterations : AccountFile::kIterations)) {
        messages << "Tollmere: " << error << "\n";
        return 1;
    }
    messages << "Tollmere: " << (existed ? "new password for" : "account made:") << " \"" << name << "\" in "
             << accounts.Path() << "\n";
    return 0;
}

} // namespace centre
