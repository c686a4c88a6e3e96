/*
 * Runs the program and its reference one after the other, turn by turn, and condenses the figures
 * into medians. The two vectors of Turns run in parallel: the same index is the same turn, which
 * PrintTurns relies on when it forms the ratios.
 */
#include "bench/support/Turns.h"

#include "bench/support/ProcessFigures.h"
#include "bench/support/Report.h"

#include <algorithm>
#include <cstdio>

namespace bench {

Turns Alternate(int count, const std::function<double()>& program, const std::function<double()>& bare) {
    Turns t;
    for (int turn = 0; turn < count; ++turn) {
        t.program.push_back(program());
        t.bare.push_back(bare());
    }
    return t;
}

double OnFirstCore(const std::function<double()>& run) {
    PinProcess({0});
    const double figure = run();
    PinProcess({});
    return figure;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0)
        return 0;
    // Sorted values 1, 2, 3, 4 give (2 + 3) / 2 = 2.5; an odd count gives the middle one.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintTurns(const char* what, const Turns& turns) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < turns.program.size() && i < turns.bare.size(); ++i)
        ratios.push_back(turns.program[i] / std::max(turns.bare[i], 1.0));
    Row(what, Num(Median(turns.program)), Num(Median(turns.bare)), Num(Median(ratios), "%.2f x"));
    std::printf("      median of %zu turns; each turn:", ratios.size());
    for (double r : ratios)
        std::printf(" %.2f", r);
    std::printf("\n");
}

} // namespace bench
