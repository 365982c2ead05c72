// Starting the real binary and finding its widgets' windows by their order of creation.
#include "e2e/mavo_process.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "chart/chart_plan.h"
#include "colorimetry/display_conversion.h"
#include "colorimetry/interference.h"
#include "mavo/chart_state.h"
#include "support/windows.h"

namespace mavo::testing {

// Starts the program as a child process on a test X server, then drives its setup and chart
// windows by clicks and reads the pixels they show. The constructor finds the setup shell, and
// pressOk must succeed before canvas, dismissButton or moveChartAside have a chart shell to work
// on. Waiting is done by polling against a deadline, and a timeout shows as a zero window, false
// or a non-empty text, so callers have to check the results. The expected chart colours are
// computed in the test process by the colorimetry functions and compared with the canvas.
std::vector<std::string> isolatedResourceEnvironment() {
    // XENVIRONMENT names an empty file rather than being left unset, since Xt would then fall back
    // to the .Xdefaults file for this host in the home directory.
    return {"XFILESEARCHPATH=/nonexistent/%N", "XUSERFILESEARCHPATH=/nonexistent/%N",
            "XAPPLRESDIR=/nonexistent", "XENVIRONMENT=/dev/null"};
}

MavoProcess::MavoProcess(XServer& server, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment)
    : MavoProcess(server, Launch{MAVO_BINARY, arguments, environment, true}) {}

// Does not throw when no window appears: setupShell_ stays 0, which the caller must check.
MavoProcess::MavoProcess(XServer& server, const Launch& launch) : server_(server) {
    std::vector<std::string> argv = {launch.binary};
    argv.insert(argv.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<std::string> env = {"DISPLAY=" + server.displayName()};
    if (launch.isolateResourceFiles) {
        const std::vector<std::string> isolation = isolatedResourceEnvironment();
        env.insert(env.end(), isolation.begin(), isolation.end());
    }
    // The caller's variables go in last, after DISPLAY and the isolation entries.
    env.insert(env.end(), launch.environment.begin(), launch.environment.end());
    process_ = std::make_unique<ChildProcess>(argv, env);
    // Waits in short steps, so that a program that ended without a window fails the test at once.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration<double>(launch.startSeconds);
    do {
        setupShell_ = waitForNamedWindow(server.display(), "mavo", 1);
    } while (setupShell_ == 0 && process_->running() && std::chrono::steady_clock::now() < deadline);
    if (setupShell_ != 0) {
        waitUntilSettled(server.display(), setupShell_, 10);
    }
}

Window MavoProcess::setupChild(SetupChild child) const {
    return descendant(server_.display(), setupShell_, {0, static_cast<int>(child)});
}

// The name must be one of kToggleNames, as its position there is the toggle's place among its
// sibling windows.
Window MavoProcess::toggle(const std::string& name) const {
    const auto position = std::find(kToggleNames.begin(), kToggleNames.end(), name);
    const int index = static_cast<int>(position - kToggleNames.begin());
    return descendant(server_.display(), setupShell_, {0, kSrcFrame, 1, index});
}

// Clicks a second time only if the select colour has not shown within 20 seconds, so a failure can
// take about 40 seconds.
bool MavoProcess::chooseToggle(const std::string& name) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        click(server_.display(), toggle(name));
        if (waitForToggleSet(server_.display(), toggle(name), 20)) {
            return true;
        }
    }
    return false;
}

Window MavoProcess::pressOk() {
    click(server_.display(), setupChild(kSetupOk));
    // The chart shell is looked up once and kept; later presses only wait for that same window to
    // be viewable.
    if (chartShell_ == 0) {
        chartShell_ = waitForNamedWindow(server_.display(), "mavo_popup", 20);
    }
    if (chartShell_ == 0 || !waitForViewable(server_.display(), chartShell_, true, 20)) {
        return 0;
    }
    return chartShell_;
}

Window MavoProcess::canvas() const {
    return descendant(server_.display(), chartShell_, {0, 2});
}

Window MavoProcess::dismissButton() const {
    return descendant(server_.display(), chartShell_, {0, 0});
}

void MavoProcess::moveChartAside() {
    const Rect setup = rootGeometry(server_.display(), setupShell_);
    moveTopLevel(server_.display(), chartShell_, setup.x + setup.width + 40, 0);
    // A window manager moves the window in its own time; on a loaded machine that can take
    // longer than any fixed pause, and a click meant for the setup window would hit the chart.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The move aims 40 pixels beyond the setup window's right edge, but the wait ends once the two
    // no longer overlap: with setup at x 10 and 300 wide, the target is 350 and 310 is enough.
    while (rootGeometry(server_.display(), chartShell_).x < setup.x + setup.width &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

std::vector<uint32_t> expectedChartColumn(int illuminantCode) {
    // These three steps run in this order and leave their result in the shared displayRows, which
    // each call overwrites.
    weightColorMatching(illuminantCode, 1);
    sumTristimulusRows();
    convertAndNormalize();
    std::vector<uint32_t> column;
    for (int row = 0; row < kRetardationSteps; ++row) {
        const Rgb8 shown = shownOnTrueColour(displayRows[row]);
        // Rows under a grid line are expected black; others are packed as 0xRRGGBB, so 255, 128, 0
        // becomes 0xff8000.
        column.push_back(gridCoversRow(row) ? 0
                                            : static_cast<uint32_t>(shown.red) << 16 |
                                                  static_cast<uint32_t>(shown.green) << 8 | shown.blue);
    }
    return column;
}

bool waitForToggleSet(Display* display, Window toggle, double seconds) {
    constexpr uint32_t kSelectColour = 0xffff00;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        if (windowPixels(display, toggle).contains(kSelectColour)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// Returns an empty string on a match, else the last difference seen, or "no canvas" if it was
// never viewable.
std::string waitForCanvas(Display* display, Window canvas, int width, int height,
                          const std::function<std::string(const Pixels&)>& difference,
                          double seconds) {
    std::string found = "no canvas";
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        if (canvas != 0 && isViewable(display, canvas)) {
            found = difference(Pixels(display, canvas, width, height));
            if (found.empty()) {
                return found;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return found;
}

std::string waitForChartColumn(Display* display, Window canvas,
                               const std::vector<uint32_t>& expected, double seconds) {
    auto difference = [&expected](const Pixels& pixels) {
        for (size_t row = 0; row < expected.size(); ++row) {
            // Row 0 of the chart lies at y 20, so the 101 by 1020 area read below just reaches x
            // 100 and holds 1000 rows.
            const uint32_t shown = pixels.at(100, static_cast<int>(row) + 20);
            if (shown != expected[row]) {
                std::ostringstream text;
                text << "row " << row << " shows " << std::hex << shown << ", expected "
                     << expected[row];
                return text.str();
            }
        }
        return std::string();
    };
    return waitForCanvas(display, canvas, 101, 1020, difference, seconds);
}

}  // namespace mavo::testing
