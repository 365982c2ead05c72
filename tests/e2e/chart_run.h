// Running mavo-chart as a user does and reading its CSV fields. For tests that define
// MAVO_CHART_BINARY, the path of the program under test.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace mavo::testing {

struct ChartRun {
    int status;
    std::string output;
    std::string errors;
};

inline ChartRun runChart(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {MAVO_CHART_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess process(argv);
    const std::optional<int> status = process.waitForExit(60);
    return {status.value_or(-1), process.standardOutput(), process.standardError()};
}

inline std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) {
        fields.push_back(field);
    }
    return fields;
}

}  // namespace mavo::testing
