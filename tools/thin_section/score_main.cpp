// thin_section_score: how well a map of mavo-chart reads a simulated section. Prints the share of
// the counted grains whose median over the interior comes within the tolerance, and with --grains
// each grain's verdict as CSV.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/option_table.h"
#include "cli/usage_error.h"
#include "map_score.h"
#include "section_images.h"
#include "text/number_text.h"
#include "tool_main.h"
#include "truth_file.h"

namespace mavo {

namespace {

// Command-line words are turned into a ScoreValues by the option table, whose callbacks each write
// into it, and run then reads the files, checks that their sizes agree and prints one report per
// map. The labels and the truth are read once and shared by the retardation score and the optional
// extinction score, as is the one ScoreQuestion. Mistakes in the options or mismatched sizes leave
// run as a UsageError, so its return value is 0 whenever it returns, however low the share.
struct ScoreValues {
    ScoreQuestion question;
    std::string labels, truth, extinction;
    bool each = false;
};

// The option's name is passed in only for the message. Negative numbers are refused here because
// every option read this way is a threshold or a tolerance.
double numberOf(const std::string& option, const std::string& text) {
    double number = 0.0;
    if (!readNumber(text, number) || number < 0.0) {
        throw UsageError(option + " needs a number of at least 0, not '" + text + "'");
    }
    return number;
}

const std::vector<Option<ScoreValues>>& scoreOptions() {
    // One table serves both applyCommandLine and the help text, so an option added here is parsed
    // and documented together. The lambdas capture nothing and reach the values only through their
    // argument.
    static const std::vector<Option<ScoreValues>> table = {
        {{"--labels", nullptr, OptionKind::value, "FILE.png", "the section's label image"},
         [](ScoreValues& v, const std::string& text) { v.labels = text; }},
        {{"--truth", nullptr, OptionKind::value, "FILE.csv", "the section's truth"},
         [](ScoreValues& v, const std::string& text) { v.truth = text; }},
        {{"--min-sin2", nullptr, OptionKind::value, "S",
          "count the grains with sin²2τ at least S; default 0.3"},
         [](ScoreValues& v, const std::string& text) {
             v.question.leastSin2TwoTau = numberOf("--min-sin2", text);
         }},
        {{"--above", nullptr, OptionKind::value, "NM",
          "count the grains of more than NM of retardation; default 0"},
         [](ScoreValues& v, const std::string& text) {
             v.question.leastRetardationNm = numberOf("--above", text);
         }},
        {{"--tolerance", nullptr, OptionKind::value, "NM,PERCENT",
          "right within the larger of the two; default 25,8"},
         [](ScoreValues& v, const std::string& text) {
             // Split at the first comma: "30,10" gives 30 nm and 10 %. Both parts are required, so
             // a lone "30" is refused instead of keeping the default percentage.
             const std::size_t comma = text.find(',');
             if (comma == std::string::npos) {
                 throw UsageError("--tolerance needs NM,PERCENT, not '" + text + "'");
             }
             v.question.toleranceNm = numberOf("--tolerance", text.substr(0, comma));
             v.question.tolerancePercent = numberOf("--tolerance", text.substr(comma + 1));
         }},
        {{"--order", nullptr, OptionKind::flag, nullptr,
          "right when the median lies in the truth's interference order (the λ-plate's question)"},
         [](ScoreValues& v, const std::string&) { v.question.orderOnly = true; }},
        {{"--extinction", nullptr, OptionKind::value, "FILE.tif",
          "score this map of extinction angles too (grains above --above), within --degrees"},
         [](ScoreValues& v, const std::string& text) { v.extinction = text; }},
        {{"--degrees", nullptr, OptionKind::value, "DEG",
          "the tolerance of an extinction angle; default 3"},
         [](ScoreValues& v, const std::string& text) {
             v.question.toleranceDeg = numberOf("--degrees", text);
         }},
        {{"--grains", nullptr, OptionKind::flag, nullptr,
          "print each counted grain: id,truth,median,within"},
         [](ScoreValues& v, const std::string&) { v.each = true; }},
    };
    return table;
}

void report(const char* what, const Score& score, bool each) {
    // Unanswered grains are part of the total, so 6 within out of 10 with 3 unanswered prints 60.0
    // %. With no counted grain share() gives 0 and the line reads 0 of 0.
    std::printf("%s: %d of %zu grains within (%.1f %%), %d without an answer\n", what, score.within,
                score.grains.size(), 100.0 * score.share(), score.unanswered);
    if (each) {
        std::printf("id,truth,median,within\n");
        for (const GrainVerdict& g : score.grains) {
            // A grain without an answer leaves its median field empty instead of printing nan. The
            // string from significantText lives until the end of the whole printf call, so its
            // c_str() stays valid there. For extinction, truth is 0.00 and the median is the
            // signed difference in degrees.
            std::printf("%d,%.2f,%s,%d\n", g.id, g.truth,
                        std::isnan(g.median) ? "" : significantText(g.median, 5).c_str(),
                        g.within ? 1 : 0);
        }
    }
}

int run(const std::vector<std::string>& words) {
    ScoreValues values;
    const ReadCommandLine line =
        applyCommandLine(scoreOptions(), words, "thin_section_score", values);
    // Comes before the check for required files, so the usage text can be had without naming them.
    if (line.request != Request::run) {
        std::printf("usage: thin_section_score MAP.tif --labels FILE.png --truth FILE.csv "
                    "[OPTION...]\n\n%s",
                    optionsHelp(descriptionsOf(scoreOptions())).c_str());
        return 0;
    }
    // An empty string means the option was not given, as ScoreValues starts with all three paths
    // empty. The extinction path may stay so.
    if (line.operands.size() != 1 || values.labels.empty() || values.truth.empty()) {
        throw UsageError("needs one map, --labels and --truth");
    }
    int width = 0, height = 0, labelWidth = 0, labelHeight = 0;
    const std::vector<std::uint16_t> labels = readLabelImage(values.labels, labelWidth, labelHeight);
    const std::vector<TruthGrain> truth = readTruth(values.truth);
    // A .png map is a picture of the retardations for the eye; the numbers are in the TIFF.
    const std::vector<float> map = readFloatImage(
        line.operands[0],
        "a map of retardations in nm (one band of floats): score the .tif map that mavo-chart map "
        "--output FILE.tif writes, not its .png picture",
        width, height);
    // scored compares only the number of pixels, which would let a 200 by 100 map pass with 100 by
    // 200 labels; both hold 20000. Width and height are therefore compared here.
    if (width != labelWidth || height != labelHeight) {
        throw UsageError("the map and the labels differ in size");
    }
    report("retardation", scoreRetardation(map, labels, truth, values.question), values.each);
    if (!values.extinction.empty()) {
        // width and height are overwritten with this image's size, which is why the labels' size
        // is kept in variables of its own and compared again. The retardation report is already
        // printed by now, so a failure here comes after it.
        const std::vector<float> angles = readFloatImage(
            values.extinction,
            "an extinction map in degrees (one band of floats): give the .tif that mavo-chart "
            "map --extinction FILE.tif writes",
            width, height);
        if (width != labelWidth || height != labelHeight) {
            throw UsageError("the extinction map and the labels differ in size");
        }
        // The same question applies: --above picks the grains here too, while --min-sin2,
        // --tolerance and --order have no effect on this score. With --grains a second CSV block
        // follows, with its own header line.
        report("extinction", scoreExtinction(angles, labels, truth, values.question), values.each);
    }
    return 0;
}

}  // namespace

}  // namespace mavo

int main(int argc, char* argv[]) { return mavo::toolMain("thin_section_score", argc, argv, mavo::run); }
