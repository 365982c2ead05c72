// The Debian package that `cpack -G DEB` builds: its control data names the runtime packages of
// every library the program links, it carries the program's files, and once installed with dpkg
// the program starts from /usr/bin with the defaults file in /etc/X11/app-defaults.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/mavo_process.h"
#include "install/installation.h"
#include "support/windows.h"

namespace mavo::testing {
namespace {

namespace fs = std::filesystem;

// Control fields as "Name: value" lines of `dpkg-deb --info`.
std::map<std::string, std::string> controlFields(const std::string& info) {
    std::map<std::string, std::string> fields;
    for (const std::string& line : lines(info)) {
        const auto colon = line.find(": ");
        if (line.size() > 1 && line[0] == ' ' && line[1] != ' ' && colon != std::string::npos) {
            fields[line.substr(1, colon - 1)] = line.substr(colon + 2);
        }
    }
    return fields;
}

// "libc6 (>= 2.34), libx11-6" -> {libc6, libx11-6}
std::set<std::string> packageNames(const std::string& depends) {
    std::set<std::string> names;
    std::istringstream in(depends);
    for (std::string item; std::getline(in, item, ',');) {
        const auto start = item.find_first_not_of(' ');
        const auto end = item.find_first_of(" (|", start);
        names.insert(item.substr(start, end - start));
    }
    return names;
}

// The libraries that an ELF file asks for by name (its DT_NEEDED entries).
std::vector<std::string> neededLibraries(const std::string& elf) {
    const ToolRun run = runTool({MAVO_READELF, "--dynamic", elf});
    EXPECT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> needed;
    for (const std::string& line : lines(run.output)) {
        const auto open = line.find("(NEEDED)");
        const auto left = line.find('[');
        if (open != std::string::npos && left != std::string::npos) {
            needed.push_back(line.substr(left + 1, line.find(']') - left - 1));
        }
    }
    return needed;
}

// Where the dynamic loader finds each library that an ELF file needs, by `ldd`.
std::map<std::string, std::string> loadedPaths(const std::string& elf) {
    const ToolRun run = runTool({MAVO_LDD, elf});
    EXPECT_EQ(run.status, 0) << run.errors;
    std::map<std::string, std::string> paths;
    for (const std::string& line : lines(run.output)) {
        std::istringstream fields(line);
        std::string name, arrow, path;
        if (fields >> name >> arrow >> path && arrow == "=>") {
            paths[name] = path;
        }
    }
    return paths;
}

// The installed Debian package that owns a file, by `dpkg -S`; with merged /usr a library may be
// known to dpkg under /lib or /usr/lib, and as the link or as the file it points to.
std::string packageOwning(const std::string& path) {
    std::vector<std::string> candidates = {path, fs::canonical(path).string()};
    for (size_t i = 0, n = candidates.size(); i < n; ++i) {
        const std::string& candidate = candidates[i];
        candidates.push_back(candidate.rfind("/usr/", 0) == 0 ? candidate.substr(4) : "/usr" + candidate);
    }
    for (const std::string& candidate : candidates) {
        const ToolRun run = runTool({MAVO_DPKG_QUERY, "--search", candidate});
        if (run.status == 0 && !run.output.empty()) {
            return run.output.substr(0, run.output.find_first_of(":,"));
        }
    }
    return "";
}

class DebianPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        output_ = std::make_unique<TempDir>();
        const ToolRun cpack = runTool({MAVO_CPACK, "-G", "DEB", "--config",
                                       std::string(MAVO_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                                       output_->path()});
        ASSERT_EQ(cpack.status, 0) << cpack.output << cpack.errors;
        for (const auto& entry : fs::directory_iterator(output_->path())) {
            if (entry.path().extension() == ".deb") {
                ASSERT_TRUE(package_.empty()) << "more than one package: " << entry.path();
                package_ = entry.path().string();
            }
        }
        ASSERT_FALSE(package_.empty()) << cpack.output;
        unpacked_ = output_->path() + "/unpacked";
        const ToolRun extract = runTool({MAVO_DPKG_DEB, "--extract", package_, unpacked_});
        ASSERT_EQ(extract.status, 0) << extract.errors;
    }
    static void TearDownTestSuite() { output_.reset(); }

    static std::unique_ptr<TempDir> output_;
    static std::string package_;
    static std::string unpacked_;
};
std::unique_ptr<TempDir> DebianPackage::output_;
std::string DebianPackage::package_;
std::string DebianPackage::unpacked_;

TEST_F(DebianPackage, InfoNamesThePackageAndTheRuntimePackagesOfEveryLinkedLibrary) {
    const ToolRun info = runTool({MAVO_DPKG_DEB, "--info", package_});
    ASSERT_EQ(info.status, 0) << info.errors;
    auto fields = controlFields(info.output);
    EXPECT_EQ(fields["Package"], "mavo");
    EXPECT_EQ(fields["Section"], "science");
    const ToolRun architecture = runTool({MAVO_DPKG, "--print-architecture"});
    EXPECT_EQ(fields["Architecture"] + "\n", architecture.output);

    const std::set<std::string> depends = packageNames(fields["Depends"]);
    for (const char* package : {"libxm4", "libxt6", "libx11-6"}) {
        EXPECT_EQ(depends.count(package), 1u) << package << " missing from " << fields["Depends"];
    }
    const std::string binary = unpacked_ + "/usr/bin/mavo";
    const std::vector<std::string> needed = neededLibraries(binary);
    ASSERT_FALSE(needed.empty());
    auto paths = loadedPaths(binary);
    for (const std::string& library : needed) {
        ASSERT_EQ(paths.count(library), 1u) << library << " not found by the loader";
        const std::string package = packageOwning(paths[library]);
        ASSERT_NE(package, "") << "no installed package owns " << paths[library];
        EXPECT_EQ(depends.count(package), 1u)
            << library << " comes with " << package << ", missing from " << fields["Depends"];
    }
}

TEST_F(DebianPackage, ContentsListTheProgramsFilesWithTheirModes) {
    const ToolRun contents = runTool({MAVO_DPKG_DEB, "--contents", package_});
    ASSERT_EQ(contents.status, 0) << contents.errors;
    std::map<std::string, std::string> modes;  // "./usr/bin/mavo" -> "-rwxr-xr-x root/root"
    for (const std::string& line : lines(contents.output)) {
        std::istringstream fields(line);
        std::string mode, owner, size, date, time, path;
        fields >> mode >> owner >> size >> date >> time >> path;
        modes[path] = mode + " " + owner;
    }
    const std::pair<std::string, std::string> files[] = {
        {"./usr/bin/mavo", "-rwxr-xr-x root/root"},
        {"./usr/bin/mavo-chart", "-rwxr-xr-x root/root"},
        {"./usr/share/man/man1/mavo.1.gz", "-rw-r--r-- root/root"},
        {"./usr/share/man/man1/mavo-chart.1.gz", "-rw-r--r-- root/root"},
        {"./usr/share/applications/mavo.desktop", "-rw-r--r-- root/root"},
        {"./usr/share/icons/hicolor/scalable/apps/mavo.svg", "-rw-r--r-- root/root"},
        {"./etc/X11/app-defaults/mavo", "-rw-r--r-- root/root"},
    };
    for (const auto& [path, mode] : files) {
        EXPECT_EQ(modes[path], mode) << path;
    }
    // The defaults file is the built-in list, and dpkg treats it as a configuration file.
    EXPECT_EQ(lines(readFile(unpacked_ + "/etc/X11/app-defaults/mavo")), builtInResourceLines());
    const ToolRun conffiles = runTool({MAVO_DPKG_DEB, "--info", package_, "conffiles"});
    EXPECT_EQ(conffiles.output, "/etc/X11/app-defaults/mavo\n");
}

// Purges the package when the test leaves, whatever happened in it.
struct PurgeOnExit {
    ~PurgeOnExit() {
        const ToolRun purge = runTool({MAVO_DPKG, "--purge", "mavo"});
        EXPECT_EQ(purge.status, 0) << purge.output << purge.errors;
        EXPECT_FALSE(fs::exists("/usr/bin/mavo"));
        EXPECT_FALSE(fs::exists("/etc/X11/app-defaults/mavo"));
    }
};

TEST_F(DebianPackage, InstalledWithDpkgStartsFromUsrBin) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "installing the package with dpkg -i needs root; run the tests as root "
                        "to check that step";
    }
    const ToolRun status = runTool({MAVO_DPKG_QUERY, "--show", "--showformat=${Status}", "mavo"});
    if (status.output.find("installed") != std::string::npos &&
        status.output.find("not-installed") == std::string::npos) {
        GTEST_SKIP() << "a mavo package is installed on this machine already (" << status.output
                     << "); the test leaves it alone";
    }

    const ToolRun install = runTool({MAVO_DPKG, "--install", package_});
    PurgeOnExit purge;
    ASSERT_EQ(install.status, 0) << install.output << install.errors;
    ASSERT_TRUE(fs::exists("/usr/bin/mavo"));
    EXPECT_EQ(lines(readFile("/etc/X11/app-defaults/mavo")), builtInResourceLines());

    // Started as a user would: the toolkit's own resource search, which finds /etc/X11/app-defaults.
    for (const char* name : {"XFILESEARCHPATH", "XUSERFILESEARCHPATH", "XAPPLRESDIR", "XENVIRONMENT"}) {
        unsetenv(name);
    }
    XServer server;
    Launch launch;
    launch.binary = "/usr/bin/mavo";
    launch.isolateResourceFiles = false;
    MavoProcess mavo(server, launch);
    ASSERT_NE(mavo.setupShell(), 0u) << mavo.process().standardError();
    EXPECT_TRUE(mavo.process().running());

    // The title line in its font, and the default illuminant's toggle in its select colour.
    std::map<std::string, std::string> values;  // "labelC1.labelString" -> "MAVO"
    for (const std::string& line : builtInResourceLines()) {
        const ResourceLine parsed = parseResourceLine(line);
        values[parsed.widget + "." + parsed.resource] = parsed.value;
    }
    Display* display = mavo.display();
    EXPECT_EQ(inkPattern(display, mavo.setupChild(kLabelC1), 0x000000, 0),
              textPattern(display, values["labelC1.labelString"], values["labelC1.fontList"]));
    XColor yellow{};
    ASSERT_TRUE(XParseColor(display, DefaultColormap(display, DefaultScreen(display)),
                            values["c.selectColor"].c_str(), &yellow));
    const uint32_t rgb = (yellow.red >> 8) << 16 | (yellow.green >> 8) << 8 | yellow.blue >> 8;
    EXPECT_TRUE(windowPixels(display, mavo.toggle("c")).contains(rgb));
}

}  // namespace
}  // namespace mavo::testing
