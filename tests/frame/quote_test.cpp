// User text inside messages: quoted, escaped so that it cannot drive a
// terminal, and cut short so that it cannot flood one.

#include <gtest/gtest.h>

#include <eccfit/frame/quote.h>

namespace {

TEST(quote, escapes_what_a_terminal_would_obey) {
    struct {
        std::string text;
        const char* quoted;
    } cases[] = {
        {"", "''"},
        {"x4", "'x4'"},
        {"1,5", "'1,5'"},
        {"it's", "'it\\'s'"},
        {"a\\b", "'a\\\\b'"},
        {"\033]0;pwn\a", "'\\033]0;pwn\\a'"},  // a title-setting escape
        {"\033[2J", "'\\033[2J'"},
        {"a\tb\nc\rd\b\f\v", "'a\\tb\\nc\\rd\\b\\f\\v'"},
        {std::string("a\0b", 3), "'a\\000b'"},
        {"\x7f", "'\\177'"},
        {"caf\xc3\xa9", "'caf\xc3\xa9'"},  // UTF-8 stays as it is
        {"\xe2\x82\xac \xf0\x9f\x98\x80", "'\xe2\x82\xac \xf0\x9f\x98\x80'"},
        {"\xff", "'\\377'"},  // not UTF-8
        {"\xc3", "'\\303'"},  // a sequence cut short
        {"\xc3x", "'\\303x'"},
        {"\xc0\xaf", "'\\300\\257'"},                    // overlong
        {"\xed\xa0\x80", "'\\355\\240\\200'"},           // a surrogate
        {"\xf4\x90\x80\x80", "'\\364\\220\\200\\200'"},  // past U+10FFFF
        {"\xc2\x9b"
         "2J",
         "'\\302\\2332J'"},          // CSI, a C1 control
        {"\xc2\xa0", "'\xc2\xa0'"},  // the first character past the C1 controls
        // Characters that show nothing, or reorder what follows, show as bytes.
        {"\xef\xbb\xbf"
         "2.5",
         "'\\357\\273\\2772.5'"},  // a byte order mark
        {"a\xe2\x80\x8b"
         "b",
         "'a\\342\\200\\213b'"},  // a zero-width space
        {"\xe2\x80\xae"
         "cba",
         "'\\342\\200\\256cba'"},  // a right-to-left override
        {"\xe2\x81\xa6"
         "x",
         "'\\342\\201\\246x'"},                                                              // a direction isolate
        {"\xe2\x80\x8a\xe2\x80\xaf\xe2\x81\xb0", "'\xe2\x80\x8a\xe2\x80\xaf\xe2\x81\xb0'"},  // visible neighbours
    };
    for (const auto& c : cases) EXPECT_EQ(eccfit::quote(c.text), c.quoted) << c.quoted;
}

TEST(quote, long_texts_are_cut_with_a_mark) {
    std::string sixty(eccfit::quote_limit, 'a');
    EXPECT_EQ(eccfit::quote(sixty), "'" + sixty + "'");
    EXPECT_EQ(eccfit::quote(sixty + "b"), "'" + sixty + "'... (61 bytes)");
    // Characters count, not bytes: sixty two-byte characters are not cut.
    std::string wide;
    for (std::size_t i = 0; i < eccfit::quote_limit; ++i) wide += "\xc3\xa9";
    EXPECT_EQ(eccfit::quote(wide), "'" + wide + "'");
    // An argument of 128 KiB, and one of invalid UTF-8, give a short message.
    std::string huge(128 * 1024, 'z');
    EXPECT_EQ(eccfit::quote(huge), "'" + std::string(eccfit::quote_limit, 'z') + "'... (131072 bytes)");
    std::string bad(128 * 1024, '\xfe');
    std::string escaped;
    for (std::size_t i = 0; i < eccfit::quote_limit; ++i) escaped += "\\376";
    EXPECT_EQ(eccfit::quote(bad), "'" + escaped + "'... (131072 bytes)");
}

}  // namespace
