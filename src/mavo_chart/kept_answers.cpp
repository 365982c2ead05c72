// Reading and writing a map's kept answers, with the warnings a user reads.
#include "mavo_chart/kept_answers.h"

#include "output/answers_cache.h"
#include "output/standard_streams.h"

namespace mavo {

// `folder_` doubles as the switch for keep(): on the early return for pairs or an unwanted cache
// it stays empty, and nothing is written later either. The digest taken here is the one keep()
// files the table under.
KeptAnswers::KeptAnswers(MapAnswers& answers, bool use) : answers_(answers) {
    if (!use || answers.pairs()) {
        return;
    }
    folder_ = answersCacheFolder();
    if (!folder_) {
        return;
    }
    digest_ = answers.briefsDigest();
    const KeptTable kept = readAnswersTable(*folder_, digest_, MapAnswers::kBriefKeys);
    if (!kept.problem.empty()) {
        writeWarning(kept.problem);
    }
    if (!kept.entries.empty() && !answers.takeBriefs(kept.entries)) {
        writeWarning("the kept answers for this question hold entries no answer has: they are "
                     "not used, and are written again");
    }
}

// The test for zero matters when `leastSearched` is 0: a run that searched nothing new has nothing
// to add to the table.
void KeptAnswers::keep(std::size_t leastSearched) const {
    const std::size_t searched = answers_.distinctColours();
    if (!folder_ || searched == 0 || searched < leastSearched) {
        return;
    }
    const std::string problem = keepAnswersTable(*folder_, digest_, answers_.knownBriefs());
    if (!problem.empty()) {
        writeWarning(problem);
    }
}

}  // namespace mavo
