// A program against its bare reference in turns, so that a change of the machine's load (other
// work on the cores, a neighbour of the virtual machine) meets both alike: each turn runs the
// program once and the reference once, and the figure is the median of the turns.
#pragma once

#include <functional>
#include <vector>

namespace bench {

struct Turns {
    std::vector<double> program, bare; // frames answered per second, one per turn
};

// `program` and `bare` each run one closed loop and return its frames answered per second.
Turns Alternate(int count, const std::function<double()>& program, const std::function<double()>& bare);
// `run` with the whole process (every thread of it) on the first core.
double OnFirstCore(const std::function<double()>& run);
double Median(std::vector<double> values);
// A row of the medians of both sides and of the turns' ratios, then every turn's ratio.
void PrintTurns(const char* what, const Turns& turns);

} // namespace bench
