// The files of kept answers: a header (what they are, the byte order, the version of the format,
// the number of entries, the digest they answer and a checksum of the entries), then the entries.
#include "output/answers_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "output/temporary_file.h"

namespace mavo {
namespace {

namespace fs = std::filesystem;

// Keeps tables of 16-bit entries on disk, one file per digest, and finds them again by that
// digest. keepAnswersTable writes a partial file beside the target, renames it into place and then
// trims the folder. readAnswersTable hands over entries only when the size, header and checksum
// all match, and renews the file's modification time, which trimming takes as the time of last
// use. The two functions thus work together only through the folder.
constexpr char kMagic[8] = {'m', 'a', 'v', 'o', 'A', 'N', 'S', 'W'};
// Stored in the machine's own order: written as 02 01 by a little-endian machine, it reads as
// 0x0201 on a big-endian one, and the table is refused.
constexpr std::uint16_t kByteOrder = 0x0102;
constexpr std::uint16_t kFormatVersion = 1;

// Written and read as raw bytes, so the order and sizes of the fields are the file format itself:
// 8 + 2 + 2 + 4 + 8 + 8 = 32 bytes. A change here needs a new kFormatVersion.
struct Header {
    char magic[8];
    std::uint16_t byteOrder;
    std::uint16_t version;
    std::uint32_t entries;
    std::uint64_t digest;
    std::uint64_t checksum;
};
static_assert(sizeof(Header) == 32, "the header has no padding");

// The 64-bit FNV-1a hash, fed the low byte of each entry first. The multiplication wraps modulo
// 2^64 by design, and an empty table gives the starting value.
std::uint64_t checksumOf(const std::vector<std::uint16_t>& entries) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::uint16_t entry : entries) {
        hash = (hash ^ (entry & 0xff)) * 0x100000001b3ull;
        hash = (hash ^ (entry >> 8)) * 0x100000001b3ull;
    }
    return hash;
}

std::string tablePath(const std::string& folder, std::uint64_t digest) {
    char name[48];
    // The digest is padded to 16 hexadecimal digits, so a name is 8 + 16 + 6 = 30 characters long.
    // trimFolder knows the tables by this prefix and extension.
    std::snprintf(name, sizeof name, "answers-%016llx.table",
                  static_cast<unsigned long long>(digest));
    return folder + "/" + name;
}

// A single read may deliver fewer bytes than asked for, so this goes on until all have come. A
// file that ends early counts as a failure.
bool readWhole(int descriptor, void* bytes, std::size_t size) {
    auto* at = static_cast<char*>(bytes);
    while (size > 0) {
        const ssize_t got = ::read(descriptor, at, size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool writeWhole(int descriptor, const void* bytes, std::size_t size) {
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t put = ::write(descriptor, at, size);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        at += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// The tables beyond the bound, least recently used first, are removed.
void trimFolder(const std::string& folder) {
    struct Table {
        fs::path path;
        fs::file_time_type used;
        std::uintmax_t bytes;
    };
    std::vector<Table> tables;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // A partial file ends in .part and a process number, so its extension differs and it is
        // neither counted nor removed here.
        if (name.rfind("answers-", 0) == 0 && entry.path().extension() == ".table" &&
            entry.is_regular_file(error)) {
            tables.push_back({entry.path(), entry.last_write_time(error), entry.file_size(error)});
        }
    }
    std::sort(tables.begin(), tables.end(),
              [](const Table& a, const Table& b) { return a.used > b.used; });
    std::uintmax_t kept = 0;
    for (const Table& table : tables) {
        // The size of a removed table stays in the sum, so older ones after it go too: with a
        // bound of 100 and sizes 60, 50 and 10 from the newest on, the sums are 60, 110 and 120,
        // and only the first stays.
        kept += table.bytes;
        if (kept > kAnswersCacheBytes) {
            fs::remove(table.path, error);
        }
    }
}

}  // namespace

std::optional<std::string> answersCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Only an absolute path is taken; a relative or empty value falls through to HOME, and without
    // a usable HOME there is no folder.
    if (cache != nullptr && cache[0] == '/') {
        return std::string(cache) + "/mavo";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.cache/mavo";
    }
    return std::nullopt;
}

KeptTable readAnswersTable(const std::string& folder, std::uint64_t digest, std::size_t entries) {
    KeptTable kept;
    const std::string path = tablePath(folder, digest);
    // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps it from waiting for
    // a writer if the name is a FIFO, which the test for a regular file then refuses.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0) {
        // A file that does not exist just means that nothing was kept for this digest, so it is
        // not reported.
        if (errno != ENOENT) {
            kept.problem = "cannot read the kept answers " + path + ": " + std::strerror(errno);
        }
        return kept;
    }
    std::vector<std::uint16_t> read(entries);
    // The tests stop at the first that fails, so their order matters: the header is read before
    // its fields are compared, and the entries before their checksum. The size must match exactly;
    // 1000 entries need 32 + 2000 = 2032 bytes.
    const auto readTable = [&] {
        struct stat status {};
        Header header{};
        return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
               static_cast<std::uint64_t>(status.st_size) ==
                   sizeof header + 2 * std::uint64_t{entries} &&
               readWhole(descriptor, &header, sizeof header) &&
               std::memcmp(header.magic, kMagic, sizeof kMagic) == 0 &&
               header.byteOrder == kByteOrder && header.version == kFormatVersion &&
               header.entries == entries && header.digest == digest &&
               readWhole(descriptor, read.data(), 2 * entries) &&
               checksumOf(read) == header.checksum;
    };
    const bool whole = readTable();
    ::close(descriptor);
    if (!whole) {
        kept.problem = "the kept answers " + path +
                       " are damaged or of another version: they are not used, and are "
                       "written again";
        return kept;
    }
    ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);  // used now: the last to be trimmed
    kept.entries = std::move(read);
    return kept;
}

std::string keepAnswersTable(const std::string& folder, std::uint64_t digest,
                             const std::vector<std::uint16_t>& entries) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        return "cannot make the folder of kept answers " + folder + ": " + error.message();
    }
    ::chmod(folder.c_str(), 0700);
    const std::string path = tablePath(folder, digest);
    // The process number gives processes writing the same table separate partial files, and being
    // in the same folder lets the rename replace the target in one step.
    const std::string partial = path + ".part" + std::to_string(::getpid());
    const TemporaryName removedOnSignal(partial);
    const int descriptor =
        ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        return "cannot keep the answers in " + folder + ": " + std::strerror(errno);
    }
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.byteOrder = kByteOrder;
    header.version = kFormatVersion;
    header.entries = static_cast<std::uint32_t>(entries.size());
    header.digest = digest;
    header.checksum = checksumOf(entries);
    const bool written = writeWhole(descriptor, &header, sizeof header) &&
                         writeWhole(descriptor, entries.data(), 2 * entries.size());
    // Saved at once, because the close below can change errno.
    const int writeErrno = errno;
    // The close comes first so that it runs even after a failed write, and it can itself report a
    // write error. The rename is reached only when both went well, so the final name never gets a
    // table known to be incomplete.
    if (::close(descriptor) != 0 || !written ||
        ::rename(partial.c_str(), path.c_str()) != 0) {
        const int failure = written ? errno : writeErrno;
        ::unlink(partial.c_str());
        return "cannot keep the answers in " + folder + ": " + std::strerror(failure);
    }
    // Trimming follows the rename so that the new table counts towards the bound.
    trimFolder(folder);
    return "";
}

}  // namespace mavo
