// The built-in resource lines. An application defaults file for the class "mavo" replaces all of
// them at once, so the installed defaults file must carry every one of these lines.
// The illuminant toggles' label texts come from the table of offered illuminants.
#include "mavo/fallback_resources.h"

#include <array>
#include <cstring>
#include <string>

#include "colorimetry/illuminant_choices.h"

namespace mavo {

namespace {

// The toolkit takes String (char*) but never writes through it.
constexpr String line(const char* text) { return const_cast<String>(text); }

// "*d65.labelString:\tD65", one per offered illuminant, in the table's order.
std::array<std::string, kIlluminantChoiceCount> makeToggleLabelLines() {
    std::array<std::string, kIlluminantChoiceCount> lines;
    for (int i = 0; i < kIlluminantChoiceCount; ++i) {
        lines[i] = std::string("*") + illuminantChoices[i].toggle + ".labelString:\t" +
                   illuminantChoices[i].label;
    }
    return lines;
}

const std::array<std::string, kIlluminantChoiceCount> toggleLabelLines = makeToggleLabelLines();

// The label line of the toggle named `toggle`.
String labelOf(const char* toggle) {
    for (int i = 0; i < kIlluminantChoiceCount; ++i) {
        if (std::strcmp(illuminantChoices[i].toggle, toggle) == 0) {
            return const_cast<String>(toggleLabelLines[i].c_str());
        }
    }
    return nullptr;  // not reached for the toggles named below
}

}  // namespace

String fallbackResources[kFallbackResourceCount + 1] = {
    line("*labelC1*fontList:\t-*-helvetica-bold-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*labelC2*fontList:\t-*-helvetica-bold-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*labelC3*fontList:\t-*-helvetica-bold-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*labelend*fontList:\t-*-lucida-medium-r-*-*-12-*-*-*-*-*-iso8859-1"),
    line("*labelC1.labelString:\tMAVO"),
    line("*labelC2.labelString:\tInterference colours of a birefringent plate"),
    line("*labelC3.labelString:\tbetween crossed polarisers, retardation 0 to 2500 nm"),
    line("*labelend.labelString: Press OK button to show chart"),
    line("*eew*selectColor:\t\tyellow"),
    line("*d32*selectColor:\t\tyellow"),
    line("*d33*selectColor:\t\tyellow"),
    line("*d40*selectColor:\t\tyellow"),
    line("*d50*selectColor:\t\tyellow"),
    line("*d55*selectColor:\t\tyellow"),
    line("*d65*selectColor:\t\tyellow"),
    line("*d73*selectColor:\t\tyellow"),
    line("*d95*selectColor:\t\tyellow"),
    line("*a*selectColor:\t\tyellow"),
    line("*c*selectColor:\t\tyellow"),
    line("*srctitle*fontList:\t-*-lucida-bold-r-*-*-12-*-*-*-*-*-iso8859-1"),
    line("*srctitle.labelString:\tSelect illuminant"),
    line("*eew*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    labelOf("eew"),
    line("*d32*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    labelOf("d32"),
    line("*d33*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    labelOf("d33"),
    line("*d55*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    labelOf("d55"),
    line("*d40*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    labelOf("d40"),
    line("*d50*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    labelOf("d50"),
    line("*d65*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    labelOf("d65"),
    line("*d73*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    labelOf("d73"),
    line("*d95*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    labelOf("d95"),
    line("*a*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    labelOf("a"),
    line("*c*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    labelOf("c"),
    line("*setupok*fontList:\t-*-lucida-bold-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*setupok.labelString:\tOK"),
    line("*setupexit*fontList:\t-*-lucida-bold-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*setupexit.labelString:\tExit"),
    line("*canvasdismis*fontList:\t-*-lucida-bold-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*canvasdismis.labelString:\tDismiss"),
    line("*canvas.background:\tblack"),
    nullptr,
};

}  // namespace mavo
