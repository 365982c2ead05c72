// mavo-view, the real binary, under Xvfb with openbox: the window shows the example photograph
// fitted, clicks and drags through XTest print the answers of mavo-chart map and profile for the
// same pixels, the map is shown over the photograph, and the program ends as a desktop program
// does. The example's photographs may be made anew: every expectation is read from the photograph
// itself or from mavo-chart's own answer for the same pixel, never written down here.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/map_run.h"
#include "e2e/mavo_process.h"
#include "support/child_process.h"
#include "support/windows.h"
#include "support/x_server.h"

namespace mavo::testing {
namespace {

const std::string kExamples = std::string(MAVO_SOURCE_DIR) + "/data/examples/";
const std::vector<std::string> kFieldArguments = {
    kExamples + "section-0.jpg", "--flat", kExamples + "open.jpg", "--camera",
    std::string(MAVO_SOURCE_DIR) + "/data/cameras/nikon_d5100.csv", "--illuminant", "a"};

// The example's field with `more` after it.
std::vector<std::string> withField(const std::vector<std::string>& more) {
    std::vector<std::string> arguments = kFieldArguments;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The widgets of the window's form, in their order of creation.
enum FormChild { kStatus = 0, kPanel, kLegend, kPhoto };

// The decoded photograph, 8-bit R, G, B.
struct Photo {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    uint32_t at(int x, int y) const {
        const unsigned char* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
};

Photo decoded(const std::string& path) {
    static const bool started = VIPS_INIT("viewer_test") == 0;
    EXPECT_TRUE(started);
    VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
    EXPECT_NE(image, nullptr) << path;
    Photo photo;
    if (image == nullptr) {
        return photo;
    }
    photo.width = vips_image_get_width(image);
    photo.height = vips_image_get_height(image);
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(image, &size);
    photo.rgb.assign(static_cast<unsigned char*>(memory), static_cast<unsigned char*>(memory) + size);
    g_free(memory);
    g_object_unref(image);
    return photo;
}

// Where the photograph lies in an area of `width` x `height` when it is fitted: its pixel under
// the area's point.
struct Fit {
    double zoom, left, top;
    Fit(int width, int height, int photoWidth, int photoHeight)
        : zoom(std::min(static_cast<double>(width) / photoWidth,
                        static_cast<double>(height) / photoHeight)),
          left((photoWidth - width / zoom) / 2.0),
          top((photoHeight - height / zoom) / 2.0) {}
    int pixelX(int x) const { return static_cast<int>(std::floor(left + (x + 0.5) / zoom)); }
    int pixelY(int y) const { return static_cast<int>(std::floor(top + (y + 0.5) / zoom)); }
    // The area's point over the middle of the photograph's pixel.
    int areaX(int px) const { return static_cast<int>(std::floor((px + 0.5 - left) * zoom)); }
    int areaY(int py) const { return static_cast<int>(std::floor((py + 0.5 - top) * zoom)); }
};

bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) >
            tolerance) {
            return false;
        }
    }
    return true;
}

// Over a grid of `grid` x `grid` points of the area whose pixels are `shown`, where the fitted
// photograph lies: how many points there are, and how many show `expected`'s pixel there within
// `tolerance` levels.
struct GridAgreement {
    int onPhoto = 0;
    int alike = 0;
};
GridAgreement gridAgreement(const Pixels& shown, const Photo& photo, const Photo& expected,
                            int tolerance, int grid) {
    const Fit fit(shown.width(), shown.height(), photo.width, photo.height);
    GridAgreement agreement;
    for (int i = 0; i < grid; ++i) {
        for (int j = 0; j < grid; ++j) {
            const int x = (2 * i + 1) * shown.width() / (2 * grid);
            const int y = (2 * j + 1) * shown.height() / (2 * grid);
            const int px = fit.pixelX(x);
            const int py = fit.pixelY(y);
            if (px < 0 || py < 0 || px >= photo.width || py >= photo.height) {
                continue;
            }
            ++agreement.onPhoto;
            agreement.alike += near(shown.at(x, y), expected.at(px, py), tolerance) ? 1 : 0;
        }
    }
    return agreement;
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& start) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(start, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

class Viewer {
public:
    // Started with `arguments` (the example's field by default), the resource files isolated
    // unless `environment` (applied last) names one.
    explicit Viewer(XServer& server, const std::vector<std::string>& arguments = kFieldArguments,
                    const std::vector<std::string>& extraEnvironment = {})
        : server_(server) {
        std::vector<std::string> argv = {MAVO_VIEW_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> environment = {"DISPLAY=" + server.displayName()};
        const std::vector<std::string> isolation = isolatedResourceEnvironment();
        environment.insert(environment.end(), isolation.begin(), isolation.end());
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        process_ = std::make_unique<ChildProcess>(argv, environment);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            shell_ = waitForNamedWindow(server.display(), "mavo-view", 1);
        } while (shell_ == 0 && process_->running() && std::chrono::steady_clock::now() < deadline);
        if (shell_ != 0) {
            waitUntilSettled(server.display(), shell_, 10);
        }
    }
    ChildProcess& process() { return *process_; }
    Display* display() { return server_.display(); }
    Window shell() const { return shell_; }
    Window child(FormChild which) const {
        return descendant(server_.display(), shell_, {0, static_cast<int>(which)});
    }
    // The lines starting with `start` once there are `count` of them (fewer if they do not come).
    std::vector<std::string> waitForLines(const std::string& start, std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::vector<std::string> lines;
        do {
            lines = linesStartingWith(process_->standardOutput(), start);
            if (lines.size() >= count) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (process_->running() && std::chrono::steady_clock::now() < deadline);
        return lines;
    }

private:
    XServer& server_;
    std::unique_ptr<ChildProcess> process_;
    Window shell_ = 0;
};

// `line`, the viewer's answer to a click, is of the pixel (x, y) and tells what mavo-chart map
// answers for it with the same `arguments`: the retardation to the last bit, the order, the flags.
void expectMapsAnswer(const std::string& line, const std::vector<std::string>& arguments, int x,
                      int y) {
    SCOPED_TRACE(line);
    const std::regex answered(R"(pixel (\d+),(\d+): (?:([0-9.e+-]+) nm, (\d+)(?:st|nd|rd|th) )"
                              R"(order|no answer), flags (.+))");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, answered));
    EXPECT_EQ(std::stoi(match[1]), x);
    EXPECT_EQ(std::stoi(match[2]), y);
    std::vector<std::string> map = {MAVO_CHART_BINARY, "map"};
    map.insert(map.end(), arguments.begin(), arguments.end());
    map.insert(map.end(), {"--crop", std::to_string(x) + "," + std::to_string(y) + ",1,1",
                           "--output", "-"});
    const ProgramRun run = runProgram(map);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<MappedPixel> pixels = readMapCsv(run.output);
    ASSERT_EQ(pixels.size(), 1u);
    const std::string flags = match[5];
    EXPECT_EQ(flags == "none" ? "" : flags, pixels[0].flags);
    if (std::isnan(pixels[0].nm)) {
        EXPECT_FALSE(match[3].matched) << "map has no answer for this pixel";
    } else {
        ASSERT_TRUE(match[3].matched) << "map answers " << pixels[0].nm << " nm";
        EXPECT_EQ(std::stod(match[3]), pixels[0].nm);
        EXPECT_EQ(std::stoi(match[4]), pixels[0].order);
    }
}

// Waits until the legend's area shows more than its blank background: the map has arrived.
bool waitForLegend(Viewer& viewer, double seconds) {
    const Window legend = viewer.child(kLegend);
    const uint32_t blank = windowPixels(viewer.display(), legend).at(2, 2);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (viewer.process().running() && std::chrono::steady_clock::now() < deadline) {
        const Pixels pixels = windowPixels(viewer.display(), legend);
        for (int x = 0; x < pixels.width(); x += 4) {
            if (pixels.at(x, 20) != blank) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

class ViewerWindow : public ::testing::Test {
protected:
    XServer server{XServerOptions{"1280x1200x24", true}};
};

TEST_F(ViewerWindow, ShowsThePhotographFitted) {
    Viewer viewer(server);
    ASSERT_NE(viewer.shell(), 0u) << viewer.process().standardError();
    const Photo photo = decoded(kExamples + "section-0.jpg");
    ASSERT_GT(photo.width, 0);
    const Pixels shown = windowPixels(viewer.display(), viewer.child(kPhoto));
    // Where the photograph lies, its pixel's colour (reduced on load for a large photograph, so
    // within a tolerance, and a few grid points on a grain's edge may differ).
    constexpr int kGrid = 24;
    const auto [onPhoto, alike] = gridAgreement(shown, photo, photo, 24, kGrid);
    ASSERT_GT(onPhoto, kGrid * kGrid / 2) << "the photograph fills the area along one side";
    EXPECT_GE(alike, onPhoto * 9 / 10) << alike << " of " << onPhoto << " points as photographed";
}

TEST_F(ViewerWindow, ClicksPrintTheAnswersOfMap) {
    Viewer viewer(server);
    ASSERT_NE(viewer.shell(), 0u) << viewer.process().standardError();
    const Window area = viewer.child(kPhoto);
    const Rect size = rootGeometry(viewer.display(), area);
    const Photo photo = decoded(kExamples + "section-0.jpg");
    const Fit fit(size.width, size.height, photo.width, photo.height);
    // Pixels spread over the photograph, corners included.
    const std::vector<std::pair<double, double>> places = {
        {0.5, 0.5}, {0.1, 0.15}, {0.85, 0.2}, {0.3, 0.8}, {0.7, 0.65}, {0.02, 0.97}, {0.99, 0.01}};
    for (const auto& [fx, fy] : places) {
        const int px = std::clamp(static_cast<int>(fx * photo.width), 0, photo.width - 1);
        const int py = std::clamp(static_cast<int>(fy * photo.height), 0, photo.height - 1);
        clickAt(viewer.display(), area, fit.areaX(px), fit.areaY(py));
    }
    const std::vector<std::string> lines = viewer.waitForLines("pixel ", places.size());
    ASSERT_EQ(lines.size(), places.size()) << viewer.process().standardOutput()
                                           << viewer.process().standardError();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        expectMapsAnswer(
            lines[i], kFieldArguments,
            std::clamp(static_cast<int>(places[i].first * photo.width), 0, photo.width - 1),
            std::clamp(static_cast<int>(places[i].second * photo.height), 0, photo.height - 1));
    }
}

TEST_F(ViewerWindow, ADragPrintsTheProfileOfItsLine) {
    Viewer viewer(server);
    ASSERT_NE(viewer.shell(), 0u) << viewer.process().standardError();
    const Window area = viewer.child(kPhoto);
    const Rect size = rootGeometry(viewer.display(), area);
    dragAcross(viewer.display(), area, size.width / 5, size.height / 4, size.width * 3 / 5,
               size.height / 3);
    const std::vector<std::string> lines = viewer.waitForLines("profile ", 1);
    ASSERT_EQ(lines.size(), 1u) << viewer.process().standardError();
    std::smatch match;
    const std::regex told(R"(profile (\d+),(\d+) -> (\d+),(\d+): (\d+) samples, start (\S+) nm, end (\S+) nm, (\w+) order, mean dE\*ab (\S+))");
    ASSERT_TRUE(std::regex_match(lines[0], match, told)) << lines[0];
    std::vector<std::string> profile = {MAVO_CHART_BINARY, "profile"};
    profile.insert(profile.end(), kFieldArguments.begin(), kFieldArguments.end());
    const std::vector<std::string> line = {"--from", match[1].str() + "," + match[2].str(), "--to",
                                           match[3].str() + "," + match[4].str()};
    profile.insert(profile.end(), line.begin(), line.end());
    const ProgramRun run = runProgram(profile);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("profile of " + match[5].str() + " samples"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("start " + match[6].str() + " nm, end " + match[7].str() + " nm, " +
                              match[8].str() + " order, mean dE*ab " + match[9].str()),
              std::string::npos)
        << run.output;
}

TEST_F(ViewerWindow, TheMapKeyShowsTheMapOfMapOverThePhotograph) {
    Viewer viewer(server);
    ASSERT_NE(viewer.shell(), 0u) << viewer.process().standardError();
    const Window area = viewer.child(kPhoto);
    pressKey(viewer.display(), XK_m);
    // The legend appears once the map is there.
    const bool drawn = waitForLegend(viewer, 60);
    ASSERT_TRUE(drawn) << viewer.process().standardError();
    waitUntilSettled(viewer.display(), area, 10);
    // Over the photograph: mostly the map's colours, as map's PNG has them.
    TempDir folder;
    std::vector<std::string> map = {MAVO_CHART_BINARY, "map"};
    map.insert(map.end(), kFieldArguments.begin(), kFieldArguments.end());
    map.insert(map.end(), {"--output", folder.path() + "/map.png"});
    const ProgramRun run = runProgram(map);
    ASSERT_EQ(run.status, 0) << run.errors;
    const Photo photo = decoded(kExamples + "section-0.jpg");
    const Photo picture = decoded(folder.path() + "/map.png");  // the map, its legend below
    const Pixels shown = windowPixels(viewer.display(), area);
    // The map at four fifths over the photograph: within a fifth of the whole range of the map's
    // colour.
    const auto [onPhoto, asMapped] = gridAgreement(shown, photo, picture, 60, 16);
    ASSERT_GT(onPhoto, 0);
    EXPECT_GE(asMapped, onPhoto * 8 / 10) << asMapped << " of " << onPhoto;
    // A click is answered with the map shown, and q ends the program.
    clickAt(viewer.display(), area, shown.width() / 2, shown.height() / 2);
    EXPECT_EQ(viewer.waitForLines("pixel ", 1).size(), 1u);
    pressKey(viewer.display(), XK_q);
    EXPECT_EQ(viewer.process().waitForExit(10), 0);
}

// A photograph larger than the viewer's preview (the example's, enlarged with its open field): it
// is shown reduced, its map is computed and reduced to it, and its pixels are answered as map
// answers them.
TEST_F(ViewerWindow, ALargePhotographIsShownReducedMappedAndAnswered) {
    TempDir folder;
    const std::string large = folder.path() + "/large.jpg";
    const std::string open = folder.path() + "/open.jpg";
    for (const auto& [from, to] : {std::pair{kExamples + "section-0.jpg", large},
                                   std::pair{kExamples + "open.jpg", open}}) {
        VipsImage* image = vips_image_new_from_file(from.c_str(), nullptr);
        ASSERT_NE(image, nullptr);
        VipsImage* enlarged = nullptr;
        // Past 2048 pixels on the longer side, whatever size the example has.
        const double factor = 2100.0 / std::min(vips_image_get_width(image), 1000) + 0.01;
        ASSERT_EQ(vips_resize(image, &enlarged, factor, "kernel", VIPS_KERNEL_NEAREST, nullptr), 0);
        ASSERT_EQ(vips_image_write_to_file(enlarged, to.c_str(), "Q", 95, nullptr), 0);
        g_object_unref(enlarged);
        g_object_unref(image);
    }
    std::vector<std::string> arguments = kFieldArguments;
    arguments[0] = large;
    arguments[2] = open;
    Viewer viewer(server, arguments);
    ASSERT_NE(viewer.shell(), 0u) << viewer.process().standardError();
    const Photo photo = decoded(large);
    const Window area = viewer.child(kPhoto);
    const auto [onPhoto, alike] =
        gridAgreement(windowPixels(viewer.display(), area), photo, photo, 24, 16);
    EXPECT_GE(alike, onPhoto * 8 / 10) << alike << " of " << onPhoto << " points as photographed";
    pressKey(viewer.display(), XK_m);
    const Rect size = rootGeometry(viewer.display(), area);
    const Fit fit(size.width, size.height, photo.width, photo.height);
    clickAt(viewer.display(), area, size.width / 3, size.height / 3);
    const std::vector<std::string> lines = viewer.waitForLines("pixel ", 1);
    ASSERT_EQ(lines.size(), 1u) << viewer.process().standardError();
    expectMapsAnswer(lines[0], arguments, fit.pixelX(size.width / 3), fit.pixelY(size.height / 3));
    // The map arrives: its legend is drawn, and the program is still there to quit.
    EXPECT_TRUE(waitForLegend(viewer, 120)) << viewer.process().standardError();
    pressKey(viewer.display(), XK_q);
    EXPECT_EQ(viewer.process().waitForExit(10), 0);
}

// The pixel that a click at (x, y) of the area answers, read from its line.
std::pair<int, int> clickedPixel(Viewer& viewer, Window area, int x, int y, std::size_t clicks) {
    clickAt(viewer.display(), area, x, y);
    const std::vector<std::string> lines = viewer.waitForLines("pixel ", clicks);
    if (lines.size() != clicks) {
        ADD_FAILURE() << "no answer to click " << clicks << ": " << viewer.process().standardError();
        return {-1, -1};
    }
    std::smatch match;
    if (!std::regex_search(lines.back(), match, std::regex(R"(^pixel (\d+),(\d+):)"))) {
        ADD_FAILURE() << lines.back();
        return {-1, -1};
    }
    return {std::stoi(match[1]), std::stoi(match[2])};
}

// + and - zoom about the middle of the area by a quarter, the arrows move the photograph 64 screen
// pixels, 0 fits it again: each seen by the pixel a click at the same point of the area answers.
TEST_F(ViewerWindow, KeysZoomPanAndFitThePhotograph) {
    Viewer viewer(server);
    ASSERT_NE(viewer.shell(), 0u) << viewer.process().standardError();
    const Window area = viewer.child(kPhoto);
    const Rect size = rootGeometry(viewer.display(), area);
    const Photo photo = decoded(kExamples + "section-0.jpg");
    Fit place(size.width, size.height, photo.width, photo.height);
    const Fit fitted = place;
    const auto zoomAboutMiddle = [&](double factor) {
        const double x = size.width / 2.0;
        const double y = size.height / 2.0;
        const double photoX = place.left + x / place.zoom;
        const double photoY = place.top + y / place.zoom;
        place.zoom *= factor;
        place.left = photoX - x / place.zoom;
        place.top = photoY - y / place.zoom;
    };
    const int x = size.width * 3 / 8;
    const int y = size.height * 5 / 8;
    std::size_t clicks = 0;
    const struct {
        const char* keys;
        std::function<void()> expected;
    } steps[] = {
        {"++", [&] { zoomAboutMiddle(1.25 * 1.25); }},
        {"-", [&] { zoomAboutMiddle(1 / 1.25); }},
        {"L", [&] { place.left -= 64 / place.zoom; }},
        {"U", [&] { place.top -= 64 / place.zoom; }},
        {"0", [&] { place = fitted; }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        for (const char* key = step.keys; *key != '\0'; ++key) {
            pressKey(viewer.display(), *key == '+'   ? XK_plus
                                       : *key == '-' ? XK_minus
                                       : *key == 'L' ? XK_Left
                                       : *key == 'U' ? XK_Up
                                                     : XK_0);
        }
        step.expected();
        const auto [px, py] = clickedPixel(viewer, area, x, y, ++clicks);
        EXPECT_EQ(px, place.pixelX(x));
        EXPECT_EQ(py, place.pixelY(y));
    }
}

// The class is MavoView: its defaults file replaces the built-in list, and -xrm overrides a line.
TEST_F(ViewerWindow, ItsDefaultsFileAndTheCommandLineSetItsTexts) {
    TempDir defaults;
    defaults.write("MavoView", "*fontList: fixed\n*panelTitle.labelString: From defaults\n");
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string text;
        std::string font;
    } cases[] = {
        {kFieldArguments, {"XFILESEARCHPATH=" + defaults.path() + "/%N"}, "From defaults",
         "fixed"},
        {withField({"-xrm", "*panelTitle.labelString: Hello there"}), {}, "Hello there",
         "-*-lucida-bold-r-*-*-14-*-*-*-*-*-iso8859-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Viewer viewer(server, c.arguments, c.environment);
        ASSERT_NE(viewer.shell(), 0u) << viewer.process().standardError();
        const Window title =
            descendant(viewer.display(), viewer.shell(), {0, static_cast<int>(kPanel), 0});
        EXPECT_EQ(inkPattern(viewer.display(), title, 0x000000, 0),
                  textPattern(viewer.display(), c.text, c.font));
        closeThroughWindowManager(viewer.display(), viewer.shell());
        EXPECT_EQ(viewer.process().waitForExit(10), 0);
    }
}

TEST_F(ViewerWindow, ClosingItThroughTheWindowManagerEndsItWithStatusZero) {
    Viewer viewer(server);
    ASSERT_NE(viewer.shell(), 0u) << viewer.process().standardError();
    closeThroughWindowManager(viewer.display(), viewer.shell());
    EXPECT_EQ(viewer.process().waitForExit(10), 0);
}

TEST_F(ViewerWindow, BadInputIsRefusedInOneLineBeforeAnyWindow) {
    TempDir folder;
    const std::string empty = folder.write("empty.jpg", "");
    const std::string notAnImage = folder.write("text.png", "not a photograph\n");
    const std::vector<std::vector<std::string>> cases = {
        {kExamples + "no-such-photograph.jpg"},
        {empty},
        {notAnImage},
        {},
        {kExamples + "section-0.jpg", "--nonsense"},
        {kExamples + "section-0.jpg", "--illuminant", "d99"},
        {kExamples + "section-0.jpg", "--quantity", "birefringence"},
        {kExamples + "section-0.jpg", "--flat", notAnImage},
        {kExamples + "section-0.jpg", kExamples + "open.jpg"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        std::string shown;
        for (const std::string& word : arguments) {
            shown += word + " ";
        }
        SCOPED_TRACE(shown);
        std::vector<std::string> argv = {MAVO_VIEW_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> environment = {"DISPLAY=" + server.displayName()};
        const ProgramRun run = runProgram(argv, environment, 60);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.output.empty()) << run.output;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_EQ(run.errors.rfind("mavo-view: ", 0), 0u) << run.errors;
        EXPECT_EQ(waitForNamedWindow(server.display(), "mavo-view", 0), 0u);
    }
}

}  // namespace
}  // namespace mavo::testing
