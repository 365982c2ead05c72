// What grains and thickness share: their values and options on top of map's (--min-area), and a
// run that opens the photographs, finds the grains and hands them on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/photo_options.h"
#include "imaging/grain_survey.h"

namespace mavo {

// Grains of fewer pixels are specks by default.
constexpr int kDefaultLeastAreaPx = 30;

struct GrainValues : PhotoValues {
    int leastAreaPx = kDefaultLeastAreaPx;
};

int leastAreaOf(const std::string& text);
OptionDescription minAreaDescription();

template <class Values>
std::vector<Option<Values>> grainOptions() {
    return joined(photoOptions<Values>(),
                  {{minAreaDescription(), [](Values& v, const std::string& s) {
                        v.leastAreaPx = leastAreaOf(s);
                    }}});
}

// What a run found: the grains, the answers they were read with, and how the colours were
// compared (comparisonLine's text).
struct FoundGrains {
    const GrainSurvey& survey;
    const MapAnswers& answers;
    const std::string& comparison;
};

// Opens the photographs of `imagePaths` with `values`, finds their grains and gives them to
// `use` (libvips still running). Throws UsageError, ReadError, std::runtime_error.
void findGrains(const std::vector<std::string>& imagePaths, const GrainValues& values,
                const std::string& progressLabel, const std::function<void(const FoundGrains&)>& use);

}  // namespace mavo
