// Text in messages: what is escaped, what is left as written, and where a long argument is cut.
#include <gtest/gtest.h>

#include <string>

#include "text/message_text.h"

namespace mavo {
namespace {

TEST(MessageText, ControlsInvalidBytesAndInvisibleCharactersAreEscapedTheRestKept) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain d65 #d4a05a", "plain d65 #d4a05a"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {std::string("nul\0bell\a", 9), "nul\\x00bell\\x07"},
        {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {"D\xc3\xa9j\xc3\xa0 \xce\x94" "E \xe2\x82\xac \xf0\x9f\x94\xac",
         "D\xc3\xa9j\xc3\xa0 \xce\x94" "E \xe2\x82\xac \xf0\x9f\x94\xac"},  // other scripts, emoji
        {"\xc2\x85\xc2\x9b", "\\u0085\\u009b"},                       // C1 controls: NEL, CSI
        {"\xe2\x80\xa8\xe2\x80\xa9", "\\u2028\\u2029"},               // line, paragraph separators
        {"\xe2\x80\xae\xe2\x81\xa6", "\\u202e\\u2066"},               // bidirectional overrides
        {"\xff\xfe", "\\xff\\xfe"},                                   // never in UTF-8
        {"\x80x", "\\x80x"},                                          // a stray continuation byte
        {"\xc0\xaf", "\\xc0\\xaf"},                                   // overlong "/"
        {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},                          // overlong, three bytes
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                          // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},                 // beyond U+10FFFF
        {"\xe2\x82", "\\xe2\\x82"},                                   // cut short at the end
        {"\xe2\x82x", "\\xe2\\x82x"},                                 // cut short before ASCII
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(printableText(c.text), c.shown);
        EXPECT_EQ(printableText(printableText(c.text)), c.shown) << "escaping twice changes nothing";
    }
}

TEST(MessageText, QuotedArgumentsAreCutAfterTheirWidthWithoutSplittingAnEscapeOrACharacter) {
    const std::string limit(kShownArgumentColumns, 'x');
    const struct {
        std::string argument;
        std::string quoted;
    } cases[] = {
        {"d100", "'d100'"},
        {"", "''"},
        {limit, "'" + limit + "'"},
        {limit + "y", "'" + limit + "...'"},
        {std::string(100000, 'z'), "'" + std::string(kShownArgumentColumns, 'z') + "...'"},
        // The escape of the newline would end at column 65: it is left out whole.
        {limit.substr(1) + "\n", "'" + limit.substr(1) + "...'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(quotedArgument(c.argument), c.quoted);
    }
    // A character of several bytes takes one column.
    std::string accents;
    for (size_t i = 0; i < kShownArgumentColumns + 1; ++i) {
        accents += "\xc3\xa9";
    }
    EXPECT_EQ(quotedArgument(accents), "'" + accents.substr(0, 2 * kShownArgumentColumns) + "...'");
}

}  // namespace
}  // namespace mavo
