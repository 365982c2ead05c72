// Answers kept between runs in the cache folder: a second map of the same setting reads them and
// answers as the first did; --no-cache neither reads nor writes them; a damaged or foreign table is
// warned of, not trusted, and written again; prepare fills every colour's answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/map_run.h"
#include "support/text_files.h"

namespace mavo::testing {
namespace {

namespace fs = std::filesystem;

// A photograph of many distinct colours, enough that a map keeps what it searched.
void writeManyColours(const std::string& path) {
    // A fixed seed gives the same picture on every run. Each call advances the shared state, so
    // the values depend on the order of the calls; unsigned arithmetic wraps by definition, so the
    // overflow is harmless.
    unsigned state = 2024;
    writeImage(path, 320, 256, 3, [&](int, int, int) {
        state = state * 1103515245u + 12345u;
        // The top byte, 0 to 255, is folded to 0 to 199 and raised by 40, so values run from 40 to
        // 239: a top byte of 230 gives 40 + 30 = 70.
        return static_cast<unsigned char>(40 + (state >> 24) % 200);
    });
}

// A cache folder not yet made counts as no tables, where directory_iterator would throw. The order
// of the paths is unspecified, so take front() only once the size is known to be 1.
std::vector<fs::path> tablesIn(const std::string& cache) {
    std::vector<fs::path> tables;
    if (fs::exists(cache + "/mavo")) {
        for (const fs::directory_entry& entry : fs::directory_iterator(cache + "/mavo")) {
            tables.push_back(entry.path());
        }
    }
    return tables;
}

// Maps of one picture under one setting, so that two runs differ only in cache folder, output and
// extra options. The folder must already hold many.png.
struct Maps {
    std::string folder;

    // The cache is chosen through the child's XDG_CACHE_HOME, which keeps the tests away from the
    // user's own cache.
    ChartRun map(const std::string& cache, const std::string& out,
                 const std::vector<std::string>& more = {}) const {
        std::vector<std::string> arguments = {"map", folder + "/many.png", "--illuminant", "a",
                                              "--white", "250,250,250", "--output", out};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return runProgram(chartArgv(arguments), {"XDG_CACHE_HOME=" + cache});
    }
};

TEST(KeptAnswers, ASecondMapReadsTheFirstsAnswersAndAnswersAlike) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    writeManyColours(d + "many.png");
    const Maps maps{dir.path()};
    // The reference for the whole test: a map made without any table.
    const ChartRun fresh = maps.map(d + "unused", d + "fresh.tif", {"--no-cache"});
    ASSERT_EQ(fresh.status, 0) << fresh.errors;
    EXPECT_TRUE(tablesIn(d + "unused").empty());
    // The picture has 320 x 256 = 81920 pixels, which leaves room above 65536 for colours that
    // repeat.
    EXPECT_GT(summaryNumber(fresh.output, "distinct colours searched "), 65536.0);

    const ChartRun first = maps.map(d + "cache", d + "first.tif");
    ASSERT_EQ(first.status, 0) << first.errors;
    ASSERT_EQ(tablesIn(d + "cache").size(), 1u);
    const ChartRun second = maps.map(d + "cache", d + "second.tif");
    ASSERT_EQ(second.status, 0) << second.errors;
    EXPECT_EQ(summaryNumber(second.output, "distinct colours searched "), 0.0) << second.output;
    // Every colour the first run searched must come back from the table, none lost and none
    // searched twice.
    EXPECT_EQ(summaryNumber(second.output, "colours answered in earlier runs, kept "),
              summaryNumber(first.output, "distinct colours searched "));
    // Whole files are compared, so a map may hold nothing that varies between runs, such as its
    // own path or the time.
    EXPECT_EQ(readFile(d + "second.tif"), readFile(d + "fresh.tif"));
    EXPECT_EQ(readFile(d + "first.tif"), readFile(d + "fresh.tif"));

    // Another setting is another table; --no-cache reads none.
    const ChartRun other = maps.map(d + "cache", d + "other.tif", {"--margin", "5"});
    EXPECT_GT(summaryNumber(other.output, "distinct colours searched "), 65536.0);
    EXPECT_EQ(tablesIn(d + "cache").size(), 2u);
    // A table for this very setting is in the folder by now, so a high count shows that it was
    // passed over.
    const ChartRun unread = maps.map(d + "cache", d + "unread.tif", {"--no-cache"});
    EXPECT_GT(summaryNumber(unread.output, "distinct colours searched "), 65536.0);
}

TEST(KeptAnswers, ADamagedOrForeignTableIsNotTrusted) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    writeManyColours(d + "many.png");
    const Maps maps{dir.path()};
    ASSERT_EQ(maps.map(d + "cache", d + "fresh.tif").status, 0);
    ASSERT_EQ(tablesIn(d + "cache").size(), 1u);
    const fs::path table = tablesIn(d + "cache").front();
    const std::string kept = readFile(table.string());
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"an entry changed", [&] {
             std::string bytes = kept;
             // One flipped bit leaves the size as it was, so only a check of the content can
             // notice it.
             bytes[bytes.size() / 2] ^= 0x01;
             return bytes;
         }()},
        {"another file of its size", std::string(kept.size(), 'x')},
        {"cut short", kept.substr(0, kept.size() / 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before the map starts.
        std::ofstream(table, std::ios::binary | std::ios::trunc) << c.bytes;
        const ChartRun run = maps.map(d + "cache", d + "map.tif");
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.errors.find("are damaged or of another version"), std::string::npos)
            << run.errors;
        EXPECT_GT(summaryNumber(run.output, "distinct colours searched "), 65536.0);
        EXPECT_EQ(readFile(d + "map.tif"), readFile(d + "fresh.tif"));
        // Written again, whole.
        EXPECT_EQ(readFile(table.string()), kept);
    }
}

TEST(KeptAnswers, PrepareAnswersEveryColourForTheMapsThatFollow) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "16.8 million searches: too slow under the sanitizers";
#endif
    TempDir dir;
    const std::string d = dir.path() + "/";
    writeManyColours(d + "many.png");
    // No --white is given here, while the maps that follow pass one: their count of 0 searches
    // also shows that the table serves whatever the open field.
    const ChartRun prepare = runProgram(chartArgv({"prepare", "--illuminant", "a"}),
                                        {"XDG_CACHE_HOME=" + d + "cache"});
    ASSERT_EQ(prepare.status, 0) << prepare.errors;
    // 16777216 is 256 x 256 x 256, every colour of 8 bits per channel.
    EXPECT_NE(prepare.output.find("answers of 16777216 colours kept in " + d + "cache/mavo"),
              std::string::npos)
        << prepare.output;
    const Maps maps{dir.path()};
    const ChartRun map = maps.map(d + "cache", d + "map.tif");
    ASSERT_EQ(map.status, 0) << map.errors;
    EXPECT_EQ(summaryNumber(map.output, "distinct colours searched "), 0.0) << map.output;
    ASSERT_EQ(maps.map(d + "unused", d + "fresh.tif", {"--no-cache"}).status, 0);
    EXPECT_EQ(readFile(d + "map.tif"), readFile(d + "fresh.tif"));
}

TEST(KeptAnswers, PrepareNeedsNoImage) {
    // No photo.png exists, so the exact message also shows that the word is refused before any
    // file is opened.
    const ChartRun run = runChart({"prepare", "photo.png"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors,
              "mavo-chart: prepare needs no image: the answers depend on the options alone\n");
}

}  // namespace
}  // namespace mavo::testing
