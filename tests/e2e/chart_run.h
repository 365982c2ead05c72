// Running mavo-chart as a user does and reading its CSV fields. For tests that define
// MAVO_CHART_BINARY, the path of the program under test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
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

// Whether `text` is a number of type Number (double, or float for the map's fields) written as
// every CSV of mavo-chart writes it: the shortest text that reads back as the same number, so no
// digit of a wider type and no rounding's trailing zero.
template <class Number>
bool isShortestText(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto read = std::from_chars(text.data(), end, value);
    if (read.ec != std::errc() || read.ptr != end) {
        return false;
    }
    char shortest[64];
    const auto written = std::to_chars(shortest, shortest + sizeof shortest, value);
    return text == std::string(shortest, written.ptr);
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
