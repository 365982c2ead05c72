// The lookup's answer from the nearest rows.
#include "retardation/lookup_answer.h"

namespace mavo {

double birefringenceOf(double retardationNm, double thicknessUm) {
    return retardationNm / (1000.0 * thicknessUm);
}

LookupAnswer answerLookup(const LookupQuestion& question, const std::vector<ChartRow>& rows) {
    LookupAnswer answer{{}, LookupVerdict::alike};
    for (const RetardationMatch& match : nearestRetardations(question.colour, rows, kLookupCount,
                                                             question.limits, question.comparison)) {
        LookupCandidate candidate{match, std::nullopt};
        if (question.thicknessUm) {
            candidate.birefringence = birefringenceOf(match.retardationNm, *question.thicknessUm);
        }
        answer.candidates.push_back(candidate);
    }
    if (answer.candidates.empty()) {
        answer.verdict = LookupVerdict::nothingBrightEnough;
    } else if (answer.candidates.front().match.distance > kLikeColourDistance) {
        answer.verdict = LookupVerdict::nothingAlike;
    }
    return answer;
}

}  // namespace mavo
