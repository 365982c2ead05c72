// The flags' names.
#include "formats/pixel_flag_names.h"

#include "retardation/pixel_answer.h"

namespace mavo {

// Tests the flags against a fixed table in table order, so the names come out in that order
// whatever the bits' values. Bits without a table entry are passed over in silence.
std::string pixelFlagNames(unsigned flags) {
    static const struct {
        unsigned flag;
        const char* name;
    } kNames[] = {{kDarkPixel, "dark"},
                  {kClippedPixel, "clipped"},
                  {kAmbiguousPixel, "ambiguous"},
                  {kUnlikePixel, "unlike"},
                  {kLowerBoundPixel, "lower-bound"},
                  {kBrighterPixel, "brighter"}};
    std::string text;
    for (const auto& entry : kNames) {
        if ((flags & entry.flag) != 0) {
            // The space goes in only before a later name, so one flag gives "dark" and two give
            // "dark clipped", with no space at either end.
            text += (text.empty() ? "" : " ") + std::string(entry.name);
        }
    }
    return text;
}

}  // namespace mavo
