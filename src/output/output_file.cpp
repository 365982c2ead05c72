// Writing the output: where a path really leads, and how each kind of target is written.
#include "output/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/read_error.h"
#include "output/standard_streams.h"
#include "output/temporary_file.h"
#include "text/message_text.h"

namespace mavo {

namespace {

// As many links as the kernel follows in one path before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

[[noreturn]] void fail(const std::string& path, int error) {
    throw OutputError("cannot write " + quotedArgument(path) + ": " + std::strerror(error));
}

enum class TargetKind {
    missing,     // nothing there yet: a new file
    regular,     // a regular file, replaced
    directory,   // refused
    direct,      // anything else (FIFO, device): opened and written
    descriptor,  // one of this process's open descriptors (/dev/stdout, /dev/fd/N): written
};

struct Target {
    std::string path;  // where the links lead
    TargetKind kind;
    struct stat status;
    int descriptor = -1;  // for TargetKind::descriptor
};

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// /dev/stdout and /dev/fd/N lead into /proc, whose links name open descriptors ("pipe:[…]", a
// deleted file, a file opened for appending): they are not to be followed as paths.
bool inProcessFileSystem(const std::string& path) {
    struct statfs fileSystem {};
    return statfs(folderOf(path).c_str(), &fileSystem) == 0 &&
           fileSystem.f_type == PROC_SUPER_MAGIC;
}

// The number of the descriptor that a link in /proc/PID/fd of this very process names, or -1.
// Writing to the descriptor itself, as "-" does, needs no permission to open its file again and
// keeps its offset and append mode.
int ownDescriptorOf(const std::string& link) {
    char folder[PATH_MAX];
    if (realpath(folderOf(link).c_str(), folder) == nullptr ||
        std::string(folder) != "/proc/" + std::to_string(getpid()) + "/fd") {
        return -1;
    }
    const std::string name = link.substr(link.rfind('/') + 1);
    if (name.empty() || name.size() > 9 ||
        name.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(name);
}

std::string readLink(const std::string& link, const std::string& shownPath) {
    std::vector<char> text(PATH_MAX);
    const ssize_t length = readlink(link.c_str(), text.data(), text.size());
    if (length < 0) {
        fail(shownPath, errno);
    }
    if (static_cast<size_t>(length) >= text.size()) {
        fail(shownPath, ENAMETOOLONG);
    }
    const std::string target(text.data(), static_cast<size_t>(length));
    if (!target.empty() && target[0] == '/') {
        return target;
    }
    return folderOf(link) + "/" + target;
}

// Follows `path` through its symbolic links, as open(2) would, to the file they lead to.
Target resolve(const std::string& path) {
    Target target{path, TargetKind::missing, {}};
    for (int links = 0;; ++links) {
        if (lstat(target.path.c_str(), &target.status) != 0) {
            if (errno != ENOENT) {
                fail(path, errno);
            }
            return target;  // a link may lead to a file yet to be made
        }
        if (!S_ISLNK(target.status.st_mode)) {
            break;
        }
        if (inProcessFileSystem(target.path)) {
            target.descriptor = ownDescriptorOf(target.path);
            target.kind = target.descriptor >= 0 ? TargetKind::descriptor : TargetKind::direct;
            return target;
        }
        if (links == kMaxLinks) {
            fail(path, ELOOP);
        }
        target.path = readLink(target.path, path);
    }
    target.kind = S_ISREG(target.status.st_mode)   ? TargetKind::regular
                  : S_ISDIR(target.status.st_mode) ? TargetKind::directory
                                                   : TargetKind::direct;
    return target;
}

// Runs `write` on `file` and closes it (`durable`: on the disk first). Returns 0, or the errno of
// the first failure. Memory running out and an input that could not be read are not the file's
// fault and go on as they are; any other exception becomes an OutputError that names the file.
int writeAndClose(std::FILE* file, const std::string& shownPath,
                  const std::function<void(std::FILE*)>& write, bool durable) {
    try {
        errno = 0;
        write(file);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        throw;
    } catch (const ReadError&) {
        // An input that could not be read: its fault, told with its name.
        std::fclose(file);
        throw;
    } catch (const std::exception& failure) {
        // A writer that gave up because the stream failed (libpng's "Write Error") is told by
        // the stream's own reason, such as a full disk.
        const int error = errno;
        const bool streamFailed = std::ferror(file) != 0 && error != 0;
        std::fclose(file);
        if (streamFailed) {
            return error;
        }
        throw OutputError("cannot write " + quotedArgument(shownPath) + ": " + failure.what());
    }
    int error = 0;
    if (std::ferror(file) != 0) {
        error = errno != 0 ? errno : EIO;
    }
    if (std::fflush(file) != 0 && error == 0) {
        error = errno;
    }
    // A file that replaces another reaches the disk before the rename, so that a crash leaves
    // the old file or the new one, never an empty one.
    if (durable && error == 0 && fsync(fileno(file)) != 0) {
        error = errno;
    }
    if (std::fclose(file) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

std::FILE* openStream(int descriptor, const std::string& shownPath) {
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        const int error = errno;
        close(descriptor);
        fail(shownPath, error);
    }
    return file;
}

// A FIFO, a device or an open descriptor of the process: written where it is.
void writeDirectly(const Target& target, const std::string& path,
                   const std::function<void(std::FILE*)>& write) {
    const int descriptor = target.kind == TargetKind::descriptor
                               ? fcntl(target.descriptor, F_DUPFD_CLOEXEC, 0)
                               : open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        fail(path, errno);
    }
    const int error = writeAndClose(openStream(descriptor, path), path, write, false);
    if (error != 0) {
        fail(path, error);
    }
}

// Permissions as a file made with open(2) would get: 0666 less the umask (mkstemp gives 0600).
mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The replacement takes over the old file's owner and group where the user may give them (root,
// or a group the user belongs to), then its permission bits. Set-user-ID and set-group-ID are
// not carried over: new contents are a new program, as the kernel has it when a file is written.
int takeOverAttributes(int descriptor, const struct stat& old) {
    if (fchown(descriptor, old.st_uid, old.st_gid) != 0 &&
        fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM) {
        return errno;
    }
    return fchmod(descriptor, old.st_mode & 0777) == 0 ? 0 : errno;
}

PendingOutput replaceFile(const Target& target, const std::string& shownPath,
                          const std::function<void(std::FILE*)>& write) {
    if (target.kind == TargetKind::regular &&
        faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
        fail(shownPath, errno);
    }
    auto temporary = std::make_unique<TemporaryFile>(folderOf(target.path));
    if (temporary->descriptor() < 0) {
        fail(shownPath, errno);
    }
    const int attributesError =
        target.kind == TargetKind::regular
            ? takeOverAttributes(temporary->descriptor(), target.status)
            : (fchmod(temporary->descriptor(), newFileMode()) == 0 ? 0 : errno);
    if (attributesError != 0) {
        close(temporary->descriptor());
        fail(shownPath, attributesError);
    }
    const int error =
        writeAndClose(openStream(temporary->descriptor(), shownPath), shownPath, write, true);
    if (error != 0) {
        fail(shownPath, error);
    }
    return PendingOutput(shownPath, target.path, std::move(temporary));
}

// What identifies the file a path leads to: its device and inode, or for a file yet to be made
// the real path of its folder and its name; "" for a device or a path that leads nowhere.
std::string identityOf(const std::string& path) {
    Target target{path, TargetKind::missing, {}};
    try {
        target = resolve(path);
    } catch (const OutputError&) {
        return "";
    }
    if (target.kind == TargetKind::descriptor && fstat(target.descriptor, &target.status) != 0) {
        return "";
    }
    if (target.kind == TargetKind::missing) {
        char folder[PATH_MAX];
        if (realpath(folderOf(target.path).c_str(), folder) == nullptr) {
            return "";
        }
        return std::string(folder) + "/" + target.path.substr(target.path.rfind('/') + 1);
    }
    if (S_ISCHR(target.status.st_mode) || S_ISBLK(target.status.st_mode)) {
        return "";
    }
    return std::to_string(target.status.st_dev) + ":" + std::to_string(target.status.st_ino);
}

}  // namespace

bool isWrittenDirectly(const std::string& path) {
    try {
        const TargetKind kind = resolve(path).kind;
        return kind == TargetKind::direct || kind == TargetKind::descriptor;
    } catch (const OutputError&) {
        return false;  // writeOutput will say what is wrong with it
    }
}

void writeOutput(const std::string& path, const std::function<void(std::FILE*)>& write) {
    if (path == "-") {
        errno = 0;
        try {
            write(stdout);
        } catch (const std::exception&) {
            // A writer that gave up because the stream failed is told by the stream's own
            // reason, as for a file.
            if (std::ferror(stdout) != 0) {
                flushStandardOutput();  // throws OutputError naming standard output
            }
            throw;
        }
        flushStandardOutput();
        return;
    }
    prepareOutput(path, write).putInPlace();
}

PendingOutput prepareOutput(const std::string& path,
                            const std::function<void(std::FILE*)>& write) {
    if (path == "-") {
        errno = 0;
        write(stdout);
        flushStandardOutput();
        return PendingOutput();
    }
    const Target target = resolve(path);
    switch (target.kind) {
        case TargetKind::directory:
            fail(path, EISDIR);
        case TargetKind::direct:
        case TargetKind::descriptor:
            writeDirectly(target, path, write);
            return PendingOutput();
        case TargetKind::missing:
        case TargetKind::regular:
            break;
    }
    return replaceFile(target, path, write);
}

PendingOutput::PendingOutput() = default;

PendingOutput::PendingOutput(const std::string& shownPath, const std::string& target,
                             std::unique_ptr<TemporaryFile> temporary)
    : shownPath_(shownPath), target_(target), temporary_(std::move(temporary)) {}

PendingOutput::PendingOutput(PendingOutput&&) noexcept = default;
PendingOutput& PendingOutput::operator=(PendingOutput&&) noexcept = default;
PendingOutput::~PendingOutput() = default;

void PendingOutput::putInPlace() {
    if (!temporary_) {
        return;
    }
    const int error = temporary_->renameTo(target_);
    if (error != 0) {
        fail(shownPath_, error);
    }
    temporary_.reset();
}

bool leadToOneFile(const std::string& a, const std::string& b) {
    const std::string identity = identityOf(a);
    return !identity.empty() && identity == identityOf(b);
}

bool canSeekIn(const std::string& path) {
    if (path == "-") {
        return lseek(STDOUT_FILENO, 0, SEEK_CUR) >= 0;
    }
    Target target{path, TargetKind::missing, {}};
    try {
        target = resolve(path);
    } catch (const OutputError&) {
        return true;  // writeOutput will say what is wrong with it
    }
    switch (target.kind) {
        case TargetKind::missing:
        case TargetKind::regular:
        case TargetKind::directory:
            return true;
        case TargetKind::descriptor:
            return lseek(target.descriptor, 0, SEEK_CUR) >= 0;
        case TargetKind::direct:
            break;
    }
    if (!S_ISCHR(target.status.st_mode) && !S_ISBLK(target.status.st_mode)) {
        return false;  // a FIFO or a socket
    }
    // A device: /dev/null can seek, a terminal cannot. Opened without waiting, and closed.
    const int descriptor = open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return true;  // writeOutput will say why it cannot be written
    }
    const bool seeks = lseek(descriptor, 0, SEEK_CUR) >= 0;
    close(descriptor);
    return seeks;
}

}  // namespace mavo
