// The temporary output file: once it has taken the target's place, an interrupting signal no
// longer ends the run as interrupted.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "output/temporary_file.h"

namespace mavo {
namespace {

class Folder {
public:
    Folder() {
        char pattern[] = "/tmp/mavo-temporary-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~Folder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string contents(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The process writes "new" over "old", then a signal arrives: before the rename it ends the
// process by that signal and the old file stays; after the rename the process goes on to its
// end and the new file is there.
TEST(TemporaryFile, ASignalAfterTheRenameNoLongerInterrupts) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const Folder folder;
        const std::string target = folder.path() + "/out.csv";
        std::ofstream(target) << "old";
        EXPECT_EXIT(
            {
                TemporaryFile temporary(folder.path());
                if (write(temporary.descriptor(), "new", 3) != 3) {
                    _exit(3);
                }
                close(temporary.descriptor());
                // As from another process: the signals are taken by a thread of their own.
                kill(getpid(), signal);
                sleep(30);
                _exit(4);  // not reached: the signal ends the process
            },
            testing::KilledBySignal(signal), "");
        EXPECT_EQ(contents(target), "old");
        EXPECT_EXIT(
            {
                {
                    TemporaryFile placed(folder.path());
                    if (write(placed.descriptor(), "new", 3) != 3 ||
                        close(placed.descriptor()) != 0 || placed.renameTo(target) != 0) {
                        _exit(5);
                    }
                    kill(getpid(), signal);
                    sleep(1);  // time for the signal to be taken, and kept
                }  // the file object goes, as at the program's end
                _exit(0);
            },
            testing::ExitedWithCode(0), "");
        EXPECT_EQ(contents(target), "new");
    }
}

}  // namespace
}  // namespace mavo
