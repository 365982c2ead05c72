// mavo-view's start. Its options are map's field options, from the one table (cli/map_options.h);
// the field is opened and answered by the same pipeline as map's.
#include "mavo_view/view_start.h"

#include <X11/Shell.h>
#include <Xm/Xm.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <future>
#include <string>
#include <vector>

#include "cli/map_options.h"
#include "cli/photo_question.h"
#include "cli/usage_error.h"
#include "imaging/opened_photos.h"
#include "mavo_view/fallback_resources.h"
#include "mavo_view/view_state.h"
#include "mavo_view/view_texts.h"
#include "mavo_view/view_window.h"
#include "output/standard_streams.h"
#include "text/message_text.h"

namespace mavo {
namespace {

// The photograph is shown from a preview at most this many pixels on its longer side.
constexpr int kPreviewSide = 2048;

// Built on the first call and kept for the whole run, so the returned reference stays valid.
// helpText() and openField() both read it, which keeps the options listed by --help the same as
// those the command line accepts.
const std::vector<Option<MapFieldValues>>& table() {
    static const std::vector<Option<MapFieldValues>> options = mapFieldOptions<MapFieldValues>();
    return options;
}

std::string helpText() {
    std::string text =
        "Usage: mavo-view IMAGE [OPTION]... [TOOLKIT OPTION]...\n"
        "       mavo-view IMAGE1 IMAGE2 IMAGE3... --stage A1,A2,A3,... [OPTION]...\n\n" +
        wrapped("Shows a photograph taken between crossed polarisers and answers its pixels as "
                "mavo-chart map does. Click a grain: the panel shows the pixel, its colour, its "
                "retardation and order, the nearest place of another order, its flags and the "
                "birefringence at --thickness, marks it on the Michel-Levy chart, and standard "
                "output gets one line: pixel X,Y: R nm, ORDER order, flags FLAGS. Drag with the "
                "first button: the profile of the line as mavo-chart profile fits it, plotted, "
                "and one line: profile X0,Y0 -> X1,Y1: N samples, start S nm, end E nm, ORDER "
                "order, mean dE*ab D.",
                0, 0) +
        "\n\n" +
        wrapped("Keys: m shows or hides the map in false colours with its legend (computed the "
                "first time, its progress in the status line, clicks answered meanwhile); + and "
                "- zoom, 0 fits the photograph, the arrows pan; q quits. The wheel zooms, the "
                "second or third button drags the photograph. Closing the window ends mavo-view.",
                0, 0) +
        "\n";
    for (const std::string& paragraph : mapDescription()) {
        text += "\n" + wrapped(paragraph, 0, 0) + "\n";
    }
    text += "\nOptions (those of mavo-chart map that say what it reads):\n" +
            optionsHelp(descriptionsOf(table()));
    text += "\nExamples:\n"
            "  mavo-view section.jpg --flat open.jpg --illuminant a\n"
            "  mavo-view section.png --flat open.png --thickness 30 -geometry 1400x900\n\n" +
            wrapped("Exit status: 0 when the window is closed or q pressed, 2 for a wrong "
                    "command line, a photograph that cannot be read or no display. See "
                    "mavo-view(1).",
                    0, 0) +
            "\n";
    return text;
}

// Looks at argv alone, before the toolkit has taken its own options out, so it needs no display.
// The first matching word wins: "--version --help" prints the version. The scan ends at "--", so
// "mavo-view -- --help" goes on to open the display instead of printing the help.
bool asksForInformation(int argc, char** argv, std::string& answer) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") {
            return false;
        }
        if (word == "--help" || word == "-h") {
            answer = helpText();
            return true;
        }
        if (word == "--version") {
            answer = "mavo-view " MAVO_VERSION "\n";
            return true;
        }
    }
    return false;
}

// Reads the command line, opens and checks the photographs, and answers the field's first
// questions; everything a window would show wrongly is refused here.
void openField(const std::vector<std::string>& words) {
    // Everything is gathered in this local field and moved into viewedField on the last line. An
    // exception on the way therefore leaves viewedField null and reaches runViewer(), which turns
    // it into the refusal.
    auto field = std::make_unique<ViewedField>();
    MapFieldValues& values = field->values;
    const ReadCommandLine line = applyCommandLine(table(), words, "mavo-view", values);
    field->imagePaths =
        imagePathsOf(line.operands, values, "an image is needed: mavo-view IMAGE [OPTION]...");
    // These two steps come before the preview task starts, so a command line refused here costs no
    // reading of a photograph.
    refuseUnfitMapValues(values);
    readCalibration(values);
    // The reduced photograph for the screen is read beside the checks and the open field, which
    // read the photograph whole: the window comes as soon as map would have its answers.
    std::future<PhotoPreview> preview =
        std::async(std::launch::async, previewOf, field->imagePaths.front(), kPreviewSide);
    // The preview task works on its own copy of the path, since std::async copies its arguments.
    // If anything from here on throws, the destructor of `preview` waits for the task, so the
    // refusal is printed only once the task has ended.
    field->charts = chartsAsked(values, values.withPlate.has_value());
    // Without a plate the call above already passed false, so its result is copied rather than
    // computed a second time.
    field->profileCharts = values.withPlate ? chartsAsked(values, false) : field->charts;
    OpenedPhotos photos = openPhotos(photoFilesOf(field->imagePaths, values, values.withPlate));
    findOpenField(field->imagePaths.front(), values.whiteLevels, field->charts.rows,
                  field->charts.question, photos);
    // Read only after findOpenField() has worked on `photos`. reopenField() later puts this same
    // white into the photographs it opens.
    field->white = photos.white;
    field->width = photos.image.width;
    field->height = photos.image.height;
    // The second argument points at the plate's charts inside the field, or is null without a
    // plate. The field lives on the heap, so moving its unique_ptr into viewedField leaves that
    // address unchanged.
    field->answers = std::make_unique<MapAnswers>(
        field->charts.rows, field->charts.plate ? &*field->charts.plate : nullptr,
        field->charts.question);
    if (field->charts.seriesAlone) {
        field->seriesAlone =
            std::make_unique<MapAnswers>(field->charts.rows, nullptr, *field->charts.seriesAlone);
    }
    MichelLevyChart& chart = field->stripChart;
    chart.illuminant = illuminantOf(values.light);
    chart.observerCode = values.light.observerCode;
    chart.colours = values.light.coloursOr(ColourMode::srgb);
    chart.thicknessUm = values.thicknessUm.value_or(kDefaultSectionThicknessUm);
    // The chart reaches at least 50 µm and grows with the section: 30 µm gives max(50, 30) = 50,
    // while 80 µm gives 80, so the section's line stays within the field.
    chart.maxThicknessUm = std::max(kDefaultMaxThicknessUm, chart.thicknessUm);
    field->stripRows = computeChartRows(chart.colours, chart.illuminant, chart.observerCode,
                                        values.optics.optics);
    // get() waits for the task and rethrows whatever it threw, so a preview that fails is refused
    // like any other error here.
    photoPreview = preview.get();
    viewedField = std::move(field);
}

// Prints one line on standard error and returns the exit status, so that runViewer() can end with
// `return refuse(...)`.
int refuse(const char* reason) {
    std::fputs("mavo-view: ", stderr);
    writePrintable(stderr, reason);
    std::fputc('\n', stderr);
    return 2;
}

}  // namespace

int runViewer(int argc, char** argv) {
    std::string information;
    if (asksForInformation(argc, argv, information)) {
        std::fputs(information.c_str(), stdout);
        return 0;
    }
    // With SIGPIPE ignored, a write to standard output after its reader has gone fails with an
    // error instead of killing the process and its window.
    std::signal(SIGPIPE, SIG_IGN);
    XtToolkitInitialize();
    XtAppContext appContext = XtCreateApplicationContext();
    // Must come before XtOpenDisplay(), because Xt builds the display's resource database while
    // opening it.
    XtAppSetFallbackResources(appContext, viewFallbackResources);
    // Takes the toolkit's own options (-display, -geometry, -xrm, ...) out of argv.
    Display* display =
        XtOpenDisplay(appContext, nullptr, "mavo-view", "MavoView", nullptr, 0, &argc, argv);
    if (display == nullptr) {
        XtDestroyApplicationContext(appContext);
        return refuse("cannot open the display (is DISPLAY set?)");
    }
    // libvips for the whole run: the map's thread and every click read photographs.
    static const VipsLibrary library("mavo-view");
    std::string refused;
    try {
        // XtOpenDisplay() has already shortened argc and argv: of "a.jpg -geometry 1400x900
        // --thickness 30" only "a.jpg --thickness 30" is read here.
        openField(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler has to stand first to give
        // this wording.
        refused = "out of memory";
    } catch (const std::exception& error) {
        refused = error.what();
    }
    if (!refused.empty()) {
        XtDestroyApplicationContext(appContext);  // closes the display: no window was made
        return refuse(refused.c_str());
    }
    Widget shell = XtVaAppCreateShell("mavo-view", "MavoView", applicationShellWidgetClass,
                                      display, nullptr);
    // The texts are looked up as resources of the shell, so the shell must exist; they are read
    // before any widget that could trigger a callback is built.
    readViewTexts(shell);
    buildViewWindow(shell, appContext);
    // Realized once the tree is complete, so the first layout takes in all the children.
    XtRealizeWidget(shell);
    // Closing the window ends the process inside quitViewer(), without returning from this loop.
    XtAppMainLoop(appContext);
    return 0;
}

}  // namespace mavo
