// The data service's accounts: a text file the operator makes with "Tollmere --add-user NAME",
// one line an account, "<name>:pbkdf2-sha256:<iterations>:<salt>:<hash>" (salt and hash in
// hex), readable by its owner only. No password is kept, only a salted PBKDF2-HMAC-SHA256 of
// it, and a check compares in constant time. The file is read at each check, so an account
// made or changed while the service runs counts from its next log-in.
#pragma once

#include <string>

namespace centre {

class AccountFile {
public:
    explicit AccountFile(std::string path) : m_path(std::move(path)) {}

    const std::string& Path() const { return m_path; }

    // True when `name` has an account whose password is `password`. A name without one costs
    // the same work, so the time of a refusal does not tell whether the name exists.
    bool Verify(const std::string& name, const std::string& password) const;
    // Makes the account or gives it a new password; false with `error` set when the name or the
    // password cannot be used or the file cannot be written.
    bool SetPassword(const std::string& name, const std::string& password, std::string& error,
                     int iterations = kIterations) const;
    bool HasAccount(const std::string& name) const;

    // A name: 1 to 64 printable ASCII characters without blanks, ",", ":" or "$". A password:
    // 1 to 256 bytes without "$", a line end or a NUL (the request carries it up to its "$").
    static bool ValidName(const std::string& name);
    static bool ValidPassword(const std::string& password);

    static constexpr int kIterations = 600000;
    // Stored counts outside these are not trusted: too few is no protection, too many a way
    // to make one log-in hold a worker for ever.
    static constexpr int kFewestIterations = 1000;
    static constexpr int kMostIterations = 10000000;

private:
    std::string m_path;
};

} // namespace centre
