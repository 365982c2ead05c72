// `mavo-chart prepare [map's options]`: the answer of every colour a map can meet with one setting
// of the microscope, searched once and kept in the user's cache folder, so that every map with
// that setting afterwards reads its answers instead of searching them.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "cli/photo_options.h"
#include "cli/usage_error.h"
#include "mavo_chart/command_help.h"
#include "mavo_chart/command_opening.h"
#include "mavo_chart/command_table.h"
#include "mavo_chart/kept_answers.h"
#include "cli/photo_question.h"
#include "output/answers_cache.h"
#include "output/progress_line.h"
#include "output/standard_streams.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// Fills the kept answers for one setting by asking a single MapAnswers object for the brief of
// each colour key from 0 up to kBriefKeys. runPrepare reads the options, builds the charts and the
// question from them, and ties the answers to the cache through KeptAnswers before any searching.
// Worker threads then share out the keys, and all are joined before the answers are kept and the
// totals printed.
struct PrepareValues : PhotoValues {};

const std::vector<Option<PrepareValues>>& table() {
    static const std::vector<Option<PrepareValues>> options = photoOptions<PrepareValues>();
    return options;
}

std::string prepareHelp() {
    return helpText(
        {{"mavo-chart prepare [OPTION]..."},
         {"Answers every colour of 8 bits a channel (16.8 million) as map answers a single "
          "photograph or a stage series with the same options, and keeps the answers in "
          "$XDG_CACHE_HOME/mavo (else ~/.cache/mavo), so that every map with that setting "
          "afterwards reads them instead of searching: a map's answers depend only on the chart "
          "(lamp, observer, optics, camera), the limits and the comparison, never on the "
          "photograph. A map keeps what it searched too, where it searched many colours; the "
          "folder holds at most " +
              std::to_string(kAnswersCacheBytes >> 20) +
              " MiB, the answers used least recently removed first. Pairs with --with-plate are "
              "not kept. Takes map's options about the chart and the photographs; the "
              "photographs themselves are not needed."},
         descriptionsOf(table()),
         {},
         ""});
}

}  // namespace

std::vector<OptionDescription> prepareOptions() { return descriptionsOf(table()); }

int runPrepare(const std::vector<std::string>& words) {
    PrepareValues values;
    const std::optional<ReadCommandLine> line =
        openCommand(table(), words, "mavo-chart prepare", values, prepareHelp);
    if (!line) {
        return 0;
    }
    // An operand is refused rather than ignored, so a photograph named by mistake does not seem to
    // have shaped the answers.
    if (!line->operands.empty()) {
        throw UsageError("prepare needs no image: the answers depend on the options alone");
    }
    readCalibration(values);
    const PhotoCharts charts = chartsAsked(values, false);
    const std::optional<std::string> folder = answersCacheFolder();
    if (!folder) {
        throw UsageError("no cache folder to keep the answers in: set XDG_CACHE_HOME or HOME");
    }
    MapAnswers answers(charts.rows, nullptr, charts.question);
    const KeptAnswers kept(answers, true);
    // Read after KeptAnswers is made and before the workers start: later the count would take in
    // this run's own searches, and "known before" would be wrong.
    const std::size_t before = answers.briefsTaken();
    {
        ProgressLine progress("prepare", MapAnswers::kBriefKeys, progressDelay());
        // hardware_concurrency may return 0 where the count is unknown; one worker then does all
        // the work, and the stride below never becomes 0.
        const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
        constexpr std::size_t kBlock = 4096;
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                // Blocks are dealt out in turn, so no key falls to two workers and none is left
                // over. With 4 threads, worker 1 takes keys 4096 to 8191, then 20480 to 24575, and
                // so on.
                for (std::size_t from = t * kBlock; from < MapAnswers::kBriefKeys;
                     from += threads * kBlock) {
                    // This loop has no end check of its own: it relies on kBriefKeys being a
                    // multiple of kBlock.
                    for (std::size_t key = from; key < from + kBlock; ++key) {
                        answers.brief(static_cast<ColourKey>(key));
                    }
                    progress.advance(kBlock);
                }
            });
        }
        // The workers hold references to answers and progress, so they must end before the block
        // destroys the progress line and before keep runs.
        for (std::thread& worker : workers) {
            worker.join();
        }
    }
    kept.keep(0);
    std::printf("answers of %zu colours kept in %s (%zu searched now, %zu known before)\n",
                MapAnswers::kBriefKeys, folder->c_str(), answers.distinctColours(), before);
    flushStandardOutput();
    return 0;
}

}  // namespace mavo
