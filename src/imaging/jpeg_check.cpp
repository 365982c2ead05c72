// Reading a JPEG to its end with libjpeg, counting the damage it reports on the way.
#include "imaging/jpeg_check.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "imaging/read_error.h"

namespace mavo {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libjpeg's handlers: an error jumps back out of the library, and the warnings that tell of
// damaged data (not those of odd but sound files) are kept.
struct Checker {
    jpeg_error_mgr manager;
    std::jmp_buf failed;
    char message[JMSG_LENGTH_MAX] = "";
};

bool damage(int code) {
    return code == JWRN_EXTRANEOUS_DATA || code == JWRN_HIT_MARKER ||
           code == JWRN_HUFF_BAD_CODE || code == JWRN_JPEG_EOF || code == JWRN_MUST_RESYNC;
}

void keepMessage(j_common_ptr info) {
    Checker* checker = reinterpret_cast<Checker*>(info->err);
    (*info->err->format_message)(info, checker->message);
}

[[noreturn]] void jumpOut(j_common_ptr info) {
    keepMessage(info);
    std::longjmp(reinterpret_cast<Checker*>(info->err)->failed, 1);
}

void noteWarning(j_common_ptr info, int level) {
    if (level < 0 && damage(info->err->msg_code) && info->err->num_warnings++ == 0) {
        keepMessage(info);
    }
}

// Reads the whole file; false with the reason in `checker` where it is damaged. Nothing here has
// a destructor, so that a jump out of libjpeg leaves nothing behind but the decompressor, which
// the caller destroys.
bool readToTheEnd(std::FILE* file, jpeg_decompress_struct& info, Checker& checker,
                  std::vector<JSAMPLE>& row) {
    if (setjmp(checker.failed) != 0) {
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    row.resize(static_cast<std::size_t>(info.output_width) * info.output_components);
    JSAMPROW rows[] = {row.data()};
    while (info.output_scanline < info.output_height && checker.manager.num_warnings == 0) {
        jpeg_read_scanlines(&info, rows, 1);
    }
    if (checker.manager.num_warnings == 0) {
        jpeg_finish_decompress(&info);
    }
    return checker.manager.num_warnings == 0;
}

}  // namespace

void requireWholeJpeg(const std::string& path, const std::string& name) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        throw ReadError("cannot read " + name);
    }
    Checker checker;
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&checker.manager);
    checker.manager.error_exit = jumpOut;
    checker.manager.emit_message = noteWarning;
    std::vector<JSAMPLE> row;
    const bool whole = readToTheEnd(file.get(), info, checker, row);
    jpeg_destroy_decompress(&info);
    if (!whole) {
        throw ReadError("cannot read " + name + ": " + checker.message);
    }
}

}  // namespace mavo
