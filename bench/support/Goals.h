// The goals a benchmark judges its figures by. Each goal is printed beside the figure it judges;
// with --check on the command line the exit code says whether every goal was met (1 when one
// was missed), so that a person or a script running the bench on a quiet machine can tell at
// once. Without --check a missed goal is printed the same and the exit code does not change.
#pragma once

#include <string>
#include <vector>

namespace bench {

class Goals {
public:
    // Takes "--check" out of the arguments (the rest stay, in order, for the bench's own).
    Goals(int& argc, char** argv);

    bool Checking() const { return m_checking; }
    // Prints "<what>  <figure>  goal <goal>  met" (or "MISSED") and notes the verdict; returns `met`.
    bool Judge(const std::string& what, const std::string& figure, const std::string& goal, bool met);
    std::size_t Missed() const { return m_missed.size(); }
    // Prints the missed goals; 1 under --check when any was missed, else 0.
    int ExitCode() const;

private:
    bool m_checking = false;
    std::vector<std::string> m_missed;
};

} // namespace bench
