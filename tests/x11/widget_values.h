// Reading back what a widget got from a resource line: its label text, the font in use, its
// select colour or background, compared with the line's value.
#pragma once

// gtest comes first: X headers define None, which gtest uses as a name.
#include <gtest/gtest.h>
#include <X11/Intrinsic.h>

#include <string>

namespace mavo::testing {

// The XLFD name of the first font of a widget's font list, as the server reports it.
std::string fontName(Widget w);
// The text of a widget's labelString.
std::string labelText(Widget w);

// Whether `w` shows `value` for `resource` (labelString, fontList, selectColor or background):
// the same text, a font that the XLFD pattern matches, or the pixel of the named colour.
::testing::AssertionResult hasResourceValue(Widget w, const std::string& resource,
                                            const std::string& value);

}  // namespace mavo::testing
