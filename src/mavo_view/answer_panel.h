// The answer to a click: the panel's rows, the pixel's colour, the mark on the Michel-Levy strip,
// and one line on standard output: "pixel X,Y: R nm, ORDER order, flags FLAGS".
#pragma once

#include <string>

namespace mavo {

// Answers the photograph's pixel (x, y) as map answers it.
void answerPixel(int x, int y);

// The line printed for a pixel; `retardation` is the CSV's number ("" for no answer).
std::string pixelLine(int x, int y, const std::string& retardation, int order,
                      const std::string& flags);

// Puts `text` into the status line.
void showStatus(const std::string& text);

// Prints `line` and a newline on standard output, flushed; a standard output that is lost (a
// reader gone, a full disk) is told in the status line, and the window goes on.
void tellLine(const std::string& line);

}  // namespace mavo
