// Running mavo-chart as a user does and reading its CSV fields. For tests that define
// MAVO_CHART_BINARY, the path of the program under test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace mavo::testing {

using ChartRun = ProgramRun;

// mavo-chart's argv for `arguments`.
inline std::vector<std::string> chartArgv(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {MAVO_CHART_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

inline ChartRun runChart(const std::vector<std::string>& arguments) {
    return runProgram(chartArgv(arguments));
}

// The fields of a CSV line, an empty last one included ("a,b," is three fields).
inline std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// A refused command line: status 2, nothing on standard output, and one line on standard error
// that starts with the program's name and gives `reason`.
inline void expectRefusal(const ChartRun& run, const std::string& reason) {
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors.rfind("mavo-chart: ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find(reason), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
}

}  // namespace mavo::testing
