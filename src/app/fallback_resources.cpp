// The built-in resource lines. An application defaults file for the class "mavo" replaces all of
// them at once, so the installed defaults file must carry every one of these lines.
#include "app/fallback_resources.h"

namespace mavo {

namespace {
// The toolkit takes String (char*) but never writes through it.
constexpr String line(const char* text) { return const_cast<String>(text); }
}  // namespace

// XtAppInitialize gets no count and stops at the first null, so the array has one slot more than
// kFallbackResourceCount: the 50 lines take indices 0 to 49 and the null index 50. Change the
// count with the list. If it is too small, the initialiser no longer compiles; if too large, the
// spare slots are null, which the toolkit reads as the end but writeList, going by the count,
// rejects as an error. Each entry must stay free of newlines for the same writer. Entries find
// widgets by name, so renaming a widget without its lines here silently loses its label, font or
// colour.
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
    line("*eew.labelString:\tEqual Energy Alignment White"),
    line("*d32*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*d32.labelString:\tD32"),
    line("*d33*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*d33.labelString:\tD33"),
    line("*d55*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*d55.labelString:\tD55"),
    line("*d40*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*d40.labelString:\tD40"),
    line("*d50*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*d50.labelString:\tD50"),
    line("*d65*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*d65.labelString:\tD65"),
    line("*d73*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*d73.labelString:\tD73"),
    line("*d95*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*d95.labelString:\tD95"),
    line("*a*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*a.labelString:\t\tCIE A"),
    line("*c*fontList:\t\t-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*c.labelString:\t\tD68"),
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
