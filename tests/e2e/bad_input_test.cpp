// What users can get wrong around the real binary — its command line, its display, its resources,
// its application defaults file — and a server that goes away under it. Each table row is one
// input with the outcome it must have.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/mavo_process.h"
#include "support/windows.h"

namespace mavo::testing {
namespace {

// Runs the real program against X servers of its own and judges it from outside: by its windows,
// its exit status and its two output streams. The BadInput tests share one server and start a new
// process for each table row; most of them finish through expectChartThenCleanExit, which proves
// that the program still works after the bad input. LostServer kills its server, so each of its
// rounds starts a separate one.
constexpr int kD68 = 10;  // the illuminant selected at start
constexpr uint32_t kBlack = 0x000000;
constexpr const char* kTitleFont = "-*-helvetica-bold-r-*-*-14-*-*-*-*-*-iso8859-1";

XServerOptions desktop() { return {"1600x1300x24", true}; }

// A display number that no server on this machine answers to: neither its socket nor its lock
// file exists.
std::string unusedDisplay() {
    struct stat info {};
    for (int number = 4000;; ++number) {
        const std::string n = std::to_string(number);
        // Only whether stat succeeds matters, not what it fills in. Either file rules the number
        // out, so a stale lock left without a socket is passed over too.
        if (stat(("/tmp/.X11-unix/X" + n).c_str(), &info) != 0 &&
            stat(("/tmp/.X" + n + "-lock").c_str(), &info) != 0) {
            return ":" + n;
        }
    }
}

// Presses OK, expects the D68 chart on the canvas, then Exit and status 0.
void expectChartThenCleanExit(MavoProcess& mavo) {
    // A failed ASSERT leaves only this helper, not the test that called it: the caller goes on
    // with its own checks. The error stream is printed because it usually tells why no window
    // came.
    ASSERT_NE(mavo.setupShell(), 0u) << mavo.process().standardError();
    ASSERT_NE(mavo.pressOk(), 0u) << mavo.process().standardError();
    // The comparison yields an empty string when the canvas matches; otherwise the text describes
    // the failure and appears in the test's output.
    EXPECT_EQ(waitForChartColumn(mavo.display(), mavo.canvas(), expectedChartColumn(kD68), 20), "");
    mavo.moveChartAside();
    click(mavo.display(), mavo.setupChild(kSetupExit));
    EXPECT_EQ(mavo.process().waitForExit(20), 0) << mavo.process().standardError();
    // Read after the exit, so that it covers the whole run. Standard error is left to the callers,
    // since some of them expect warnings there.
    EXPECT_EQ(mavo.process().standardOutput(), "");
}

// Holds the one X server for the suite: started before the first test and stopped after the last.
// Tests here must leave it running, because the later ones depend on it.
class BadInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<XServer>(desktop()); }
    static void TearDownTestSuite() { server_.reset(); }
    static XServer& server() { return *server_; }

private:
    static std::unique_ptr<XServer> server_;
};
std::unique_ptr<XServer> BadInput::server_;

TEST_F(BadInput, ArgumentsThatAreNotToolkitOptionsAreIgnoredSilently) {
    std::vector<std::string> many;
    for (int i = 0; i < 3000; ++i) {
        many.push_back("argument" + std::to_string(i));
    }
    std::string everyByte;
    // Starts at 1 because an argument ends at its first NUL and could not carry one.
    for (int byte = 1; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    const struct {
        const char* what;
        std::vector<std::string> arguments;
    } cases[] = {
        {"many", many},
        {"long", {std::string(120000, 'x'), "--" + std::string(60000, 'y')}},
        {"every byte but NUL", {everyByte, "caf\xc3\xa9\xff\xfe", "\x1b[31mred\x1b[0m"}},
        {"format directives", {"%s%s%s%s%n%n", "%x%x%x%x", "%999999999d"}},
        {"words that look like resources", {"*labelC1.labelString: Hacked", "plain", "--nonsense", "-zz"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MavoProcess mavo(server(), c.arguments);
        ASSERT_NE(mavo.setupShell(), 0u) << mavo.process().standardError();
        // Compares the label as drawn, not the resource behind it. One row passes
        // "*labelC1.labelString: Hacked" without -xrm, and the title must still read MAVO.
        EXPECT_EQ(inkPattern(mavo.display(), mavo.setupChild(kLabelC1), kBlack, 0),
                  textPattern(mavo.display(), "MAVO", kTitleFont))
            << "no argument acts as a resource";
        expectChartThenCleanExit(mavo);
        // Silence is part of the outcome: an ignored argument may not even cause a warning.
        EXPECT_EQ(mavo.process().standardError(), "");
    }
}

TEST_F(BadInput, StartUpThatCannotGoOnEndsWithTheToolkitsError) {
    // Found once and used by several rows, as an option, as the DISPLAY variable and after a TCP
    // host.
    const std::string unused = unusedDisplay();
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string display;  // the DISPLAY variable
        const char* message;  // what the toolkit says on standard error
    } cases[] = {
        {"no server at that number", {"-display", unused}, "", "Can't open display"},
        {"no server at that number, by DISPLAY", {}, unused, "Can't open display"},
        {"empty name", {"-display", ""}, "", "Can't open display"},
        {"not a display name", {"-display", "no such display"}, "", "Can't open display"},
        {"nothing listening on TCP", {"-display", "127.0.0.1" + unused}, "", "Can't open display"},
        {"option without its value", {"-display"}, "", "Can't open display"},
        {"a screen the server does not have", {"-display", server().displayName() + ".7"}, "",
         "Can't open display"},
        {"a window without area", {"-geometry", "0x0"}, server().displayName(),
         "zero width and/or height"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv = {MAVO_BINARY};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        // DISPLAY is set in every row, to an empty value where the option is under test, so that
        // the program cannot fall back on a working display. Only the row with the empty window
        // names the running server there, since its error comes after the connection is made.
        std::vector<std::string> environment = isolatedResourceEnvironment();
        environment.push_back("DISPLAY=" + c.display);
        ChildProcess mavo(argv, environment);
        const std::optional<int> status = mavo.waitForExit(20);
        // No status means that the program outlived the wait; the assertion also protects the
        // dereferences below.
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_NE(*status, 0);
        // A status of 128 or more stands for death by a signal, 128 plus its number: 139 would be
        // signal 11. The program has to fail by exiting, not by crashing.
        EXPECT_LT(*status, 128) << "ended by signal " << *status - 128;
        EXPECT_NE(mavo.standardError().find(c.message), std::string::npos)
            << mavo.standardError();
        EXPECT_EQ(mavo.standardOutput(), "");
    }
}

// Every row must still reach the chart and exit with 0, and its bad value must be named in a
// warning. Where a row has two bad values, only the last one is looked for.
TEST_F(BadInput, MissingFontsColoursAndOtherBadValuesWarnAndTheChartIsStillDrawn) {
    const struct {
        std::vector<std::string> arguments;
        const char* warning;  // what the toolkit's warning names
    } cases[] = {
        {{"-xrm", "*labelC1*fontList: nosuchfont"}, "\"nosuchfont\""},
        {{"-xrm", "*srcraw*fontList: -nosuch-font-*-*-*-*-*-*-*-*-*-*-*-*"}, "\"-nosuch-font-"},
        {{"-fn", "nosuchfont"}, "\"nosuchfont\""},
        {{"-xrm", "*c*selectColor: nosuchcolour"}, "\"nosuchcolour\""},
        {{"-xrm", "*srcraw*selectColor: #12"}, "\"#12\""},
        {{"-xrm", "*canvas.background: nosuchcolour"}, "\"nosuchcolour\""},
        {{"-xrm", "*canvas.background: rgb:zz/zz/zz"}, "\"rgb:zz/zz/zz\""},
        {{"-bg", "nosuchcolour", "-fg", "#zzzzzz"}, "\"#zzzzzz\""},
        {{"-geometry", "garbage"}, "\"garbage\""},
        {{"-bw", "lots", "-selectionTimeout", "soon"}, "\"soon\""},
    };
    for (const auto& c : cases) {
        // The last argument is the bad value itself or the resource line that holds it, so it
        // serves as the row's name.
        SCOPED_TRACE(c.arguments.back());
        MavoProcess mavo(server(), c.arguments);
        expectChartThenCleanExit(mavo);
        const std::string error = mavo.process().standardError();
        EXPECT_NE(error.find("Warning"), std::string::npos) << error;
        EXPECT_NE(error.find(c.warning), std::string::npos) << error;
    }
}

TEST_F(BadInput, BrokenApplicationDefaultsFileStillStartsAndDraws) {
    std::string oddBytes;
    // Starts at 0, unlike the bytes for the command line: a file can hold a NUL.
    for (int byte = 0; byte < 256; ++byte) {
        oddBytes += static_cast<char>(byte);
    }
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"malformed lines",
         "not a resource line\n*labelC1.labelString\n:::\n*.: x\n*\n.\n!\n#\n#include\n"
         "#include \"/nonexistent/file\"\n#bogus directive\n*labelC1.labelString: unterminated\\"},
        {"empty values", "*fontList:\n*selectColor:\n*background:\n*labelString:\n"},
        {"bad values", "*fontList: ,,,=\n*labelC1*fontList: nosuchfont=tag\n*selectColor: #1\n"
                       "*canvas.background: rgb:1/2\n*canvas.width: -5\n*borderWidth: lots\n"},
        {"includes itself", "#include \"mavo\"\n*labelC1.labelString: again\n"},
        {"odd bytes and a very long line",
         oddBytes + "\n*labelC1.labelString: " + std::string(200000, 'x') + "\n" + oddBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the process, so it is destroyed after it and the file stays in place for
        // the whole run.
        TempDir defaults;
        defaults.write("mavo", c.content);
        // The toolkit replaces %N by the name of the defaults file it looks for, so the file has
        // to be called mavo to be found. The row that includes itself relies on the same name.
        MavoProcess mavo(server(), {}, {"XFILESEARCHPATH=" + defaults.path() + "/%N"});
        // Warnings are not checked here; what counts is that the chart is right and the exit
        // clean.
        expectChartThenCleanExit(mavo);
    }
}

// Queues `times` clicks on the window through XTest at once, without waiting for the program to
// handle them: each one it handles later is a full recomputation and paint.
void clickRepeatedly(Display* display, Window window, int times) {
    const Rect r = rootGeometry(display, window);
    // XTest moves the real pointer, so the clicks land on whatever window lies at that point. The
    // -1 means the screen the pointer is on, and CurrentTime, being 0, means no delay.
    XTestFakeMotionEvent(display, -1, r.x + r.width / 2, r.y + r.height / 2, CurrentTime);
    for (int i = 0; i < times; ++i) {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
    }
    // Returns once the server has processed all the requests, so the whole burst is queued before
    // the caller goes on.
    XSync(display, False);
}

// A plain TEST rather than one of the BadInput suite, because killing the shared server would
// break the tests after it.
TEST(LostServer, EndsWithinSecondsWithAFailingStatus) {
    // Each moment builds on the one before: the chart needs OK pressed in the setup window, and
    // painting needs a chart already shown.
    enum class Moment { kSetupShown, kChartShown, kPainting };
    const struct {
        const char* what;
        Moment moment;
    } cases[] = {
        {"setup window shown", Moment::kSetupShown},
        {"chart shown", Moment::kChartShown},
        {"painting one chart after another", Moment::kPainting},
    };
    for (const auto& c : cases) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(round);
            // One server for each round, since every round ends by killing it.
            XServer server(desktop());
            MavoProcess mavo(server);
            ASSERT_NE(mavo.setupShell(), 0u);
            if (c.moment != Moment::kSetupShown) {
                ASSERT_NE(mavo.pressOk(), 0u);
                ASSERT_EQ(waitForChartColumn(mavo.display(), mavo.canvas(),
                                             expectedChartColumn(kD68), 20), "");
            }
            if (c.moment == Moment::kPainting) {
                // Has to come before the clicks, which go to a point on the screen: a chart lying
                // over the OK button would take them instead.
                mavo.moveChartAside();
                clickRepeatedly(mavo.display(), mavo.setupChild(kSetupOk), 40);
                // The wait grows with the round, 200, 297 and 394 ms, so that the server dies at
                // different points of the work. The 40 queued clicks are there to keep the program
                // busy that long.
                std::this_thread::sleep_for(std::chrono::milliseconds(200 + 97 * round));
            }
            server.kill();
            const std::optional<int> status = mavo.process().waitForExit(20);
            ASSERT_TRUE(status.has_value()) << "still running after its server died";
            EXPECT_NE(*status, 0);
            EXPECT_LT(*status, 128) << "ended by signal " << *status - 128;
            // Xlib's own report of the lost connection, naming the display.
            const std::string error = mavo.process().standardError();
            const std::string name = server.displayName();
            // Xlib words the loss in one of two ways, so either is accepted, provided that it
            // names this server.
            EXPECT_TRUE(error.find("X connection to " + name + " broken") != std::string::npos ||
                        error.find("on X server \"" + name + "\"") != std::string::npos)
                << error;
        }
    }
}

}  // namespace
}  // namespace mavo::testing
