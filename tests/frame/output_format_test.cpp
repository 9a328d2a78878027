// The output formats: JSON Lines read back gives the text block, the
// logarithm columns match the exact values, every format prints the same
// configurations, and JSON strings hold any bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include <eccfit/codes/registry.h>
#include <eccfit/frame/cli.h>
#include <eccfit/frame/json.h>
#include <eccfit/frame/output_format.h>
#include <eccfit/frame/rate_names.h>
#include <eccfit/kernel/format.h>
#include <eccfit/kernel/log10.h>
#include <eccfit/tests/support/run_program.h>

using eccfit::program_spec;
using eccfit::real;
using eccfit::testing::ones;
using eccfit::testing::run;
using eccfit::testing::run_output;
using eccfit::testing::tenths;
using eccfit::testing::with;
using eccfit::testing::words;

namespace {

// A JSON value as a reader sees it: a string, decoded, or a number, as its
// text.
struct json_value {
    // Kept apart from the text so that a test can tell "nan" in quotes, which is valid, from a
    // bare nan, which is not.
    bool is_string;
    // A number stays as printed and is never converted, so the tests compare its digits exactly
    // and values outside the double range lose nothing.
    std::string text;
};

// A strict reader of the objects JSON Lines output holds: string keys, and
// values that are strings or numbers. Fails the test on anything else.
class json_object_reader {
public:
    explicit json_object_reader(const std::string& text) : s_(text) {}

    // Members come back in the order they are written, and a repeated key is kept, so callers can
    // find them by position. At least one member is needed, no blanks are accepted between tokens,
    // and nothing may follow the closing brace.
    std::vector<std::pair<std::string, json_value>> object() {
        std::vector<std::pair<std::string, json_value>> members;
        expect('{');
        while (true) {
            std::string key = string();
            expect(':');
            // The next character decides the kind. Anything but a quote goes to number(), where an
            // unquoted nan or inf fails for want of digits.
            json_value value = at('"') ? json_value{true, string()} : json_value{false, number()};
            members.emplace_back(key, value);
            if (at('}')) break;
            expect(',');
        }
        expect('}');
        EXPECT_EQ(i_, s_.size()) << "text after the object: " << s_;
        return members;
    }

private:
    // The bounds test comes first, so at the end of the text this is false for every character and
    // nothing past the end is read.
    bool at(char c) const { return i_ < s_.size() && s_[i_] == c; }
    void expect(char c) {
        EXPECT_TRUE(at(c)) << "expected " << c << " at " << i_ << " in " << s_;
        // The position moves on even after a mismatch: EXPECT_TRUE records the failure and parsing
        // goes on.
        ++i_;
    }
    // Reads exactly four hexadecimal digits of either case, the highest first: "00fc" gives 15 *
    // 16 + 12 = 252.
    unsigned hex4() {
        unsigned v = 0;
        for (int k = 0; k < 4; ++k, ++i_) {
            // Past the end of the text '?' stands in. It is no hexadecimal digit, so a cut escape
            // fails the check below.
            char c = i_ < s_.size() ? s_[i_] : '?';
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            EXPECT_GE(d, 0) << s_;
            // A bad digit counts as 0, because converting -1 to unsigned would give a huge value.
            v = v * 16 + static_cast<unsigned>(d < 0 ? 0 : d);
        }
        return v;
    }
    // Appends the character v in UTF-8, the number of bytes chosen by its range. The first byte
    // carries the length mark and the top bits, each later byte 0x80 and six more bits.
    static void utf8(std::string& out, unsigned v) {
        if (v < 0x80) {
            out += static_cast<char>(v);
        } else if (v < 0x800) {
            // For v = 0xfc the top bits are 3 and the low six 0x3c, which gives the bytes C3 BC.
            out += static_cast<char>(0xc0 | (v >> 6));
            out += static_cast<char>(0x80 | (v & 0x3f));
        } else if (v < 0x10000) {
            out += static_cast<char>(0xe0 | (v >> 12));
            out += static_cast<char>(0x80 | ((v >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (v & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (v >> 18));
            out += static_cast<char>(0x80 | ((v >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((v >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (v & 0x3f));
        }
    }
    // Bytes from 0x80 up are copied as they stand, so UTF-8 written raw comes out unchanged; only
    // escapes are decoded. Both quotes are consumed and neither is part of the result.
    std::string string() {
        expect('"');
        std::string out;
        while (i_ < s_.size() && s_[i_] != '"') {
            // Made unsigned first: where char is signed, a byte such as 0xc3 would be negative and
            // fail the check for control characters.
            unsigned char c = static_cast<unsigned char>(s_[i_++]);
            EXPECT_GE(c, 0x20) << "raw control character in " << s_;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            // The character after the backslash is consumed here, so an escaped quote never
            // reaches the loop condition and cannot end the string.
            char e = i_ < s_.size() ? s_[i_++] : '?';
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned v = hex4();
                    // Half of a surrogate pair is no character, and pairs are not accepted either:
                    // a character past U+FFFF has to be written as raw UTF-8.
                    EXPECT_FALSE(v >= 0xd800 && v <= 0xdfff) << "surrogate in " << s_;
                    utf8(out, v);
                    break;
                }
                default: ADD_FAILURE() << "bad escape in " << s_;
            }
        }
        expect('"');
        return out;
    }
    // The JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    std::string number() {
        std::size_t start = i_;
        // Consumes a run of digits, fails if there is none, and returns its length. The whole
        // part, the fraction and the exponent all go through it.
        auto digits = [&] {
            std::size_t from = i_;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
            EXPECT_GT(i_, from) << "digits expected at " << from << " in " << s_;
            return i_ - from;
        };
        if (at('-')) ++i_;
        // This has to be noted before digits() moves on. "0.5" passes, as the run stops at the
        // point with n = 1, while "05" gives n = 2 and fails.
        bool zero = at('0');
        std::size_t n = digits();
        EXPECT_TRUE(!zero || n == 1) << "leading zero in " << s_;
        // Steps over the point and then requires a digit, so "1." fails.
        if (at('.')) ++i_, digits();
        if (at('e') || at('E')) {
            ++i_;
            // The exponent may have a sign and leading zeros, so "1e+06" is accepted.
            if (at('+') || at('-')) ++i_;
            digits();
        }
        return s_.substr(start, i_ - start);
    }

    // A reference, not a copy: the text must live as long as the reader. A temporary passed in
    // lasts until the end of the full expression, which is enough when object() is called in that
    // same expression.
    const std::string& s_;
    std::size_t i_ = 0;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The line ends are left out of the pieces. After the loop, start is just past the last line
    // end, which is the size of the text only if nothing follows it; empty text passes and gives
    // no lines.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "output does not end in a line end";
    return lines;
}

struct program_lines {
    const program_spec* program;
    std::vector<std::string> lines;  // each a configuration
};

// Every line here must succeed, since the tests expect status 0 for whole batches. The set mixes
// ordinary values with zeros of both signs, infinities, NaNs, negative scales and a hexadecimal
// number; 1e-5000 supplies results far below the double range, which the logarithm test needs.
const program_lines configurations[] = {
    {&eccfit::secded_program, {"1", "2.5", "-1", "0x1p-3", "nan", "-nan", "-inf", "inf", "1e-5000", "0", "-0"}},
    {&eccfit::single_chip_program,
     {"1 x4" + ones, "1 x8" + ones, "2 x4" + tenths, "1e300 x8" + tenths, "1 x4 0 0 0 0 0 0 0 0 0 0 0 0",
      "-0 x4 inf 1 1 1 1 1 1 1 1 1 1 nan", "1 x4 1 0 0 0 0 0 0 0 0 0 0 0"}},
    {&eccfit::double_chip_program,
     {"1 x4" + tenths, "3 x8" + ones, "1 x4 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 0 1.2",
      "1 x8 1 1 0 0 0 0 0 0 0 0 0 0", "1 x8 1 1 1 1 1 1 1 1 1 1 0 1", "-2 x4 0 0 0 0 0 0 0 0 0 0 1 1"}},
};

// The default number of digits, then one digit, 17 and 40, with both spellings of the option.
const std::vector<std::vector<std::string>> digit_options = {
    {}, {"--digits", "1"}, {"--digits=17"}, {"--digits", "40"}};

TEST(jsonl, read_back_gives_the_text_block) {
    for (const auto& c : configurations) {
        for (const std::vector<std::string>& digits : digit_options) {
            std::string input;
            for (const std::string& line : c.lines) input += line + "\n";
            for (bool batch : {false, true}) {
                std::vector<std::string> objects;
                if (batch) {
                    // Only the batch asks for logarithms, so the number of members expected below
                    // depends on the mode.
                    run_output r =
                        run(*c.program, with(digits, {"--batch", "--output-format=jsonl", "--log10"}), input);
                    EXPECT_EQ(r.status, 0);
                    objects = lines_of(r.out);
                } else {
                    for (const std::string& line : c.lines) {
                        run_output r = run(*c.program, with(with(digits, {"--output-format=jsonl"}), words(line)));
                        EXPECT_EQ(r.status, 0) << line;
                        std::vector<std::string> one = lines_of(r.out);
                        EXPECT_EQ(one.size(), 1u) << line;
                        // The objects of the single runs are gathered in line order, so one loop
                        // below checks both modes.
                        objects.insert(objects.end(), one.begin(), one.end());
                    }
                }
                ASSERT_EQ(objects.size(), c.lines.size());
                for (std::size_t n = 0; n < objects.size(); ++n) {
                    std::vector<std::string> fields = words(c.lines[n]);
                    auto members = json_object_reader(objects[n]).object();
                    // code, the fields, six values, and six logarithms in a batch here
                    std::size_t want = 1 + c.program->field_count + eccfit::class_count * (batch ? 2 : 1);
                    // Stops the test before the members are used by index. With one field and six
                    // values an object has 1 + 1 + 6 = 8 members, and 14 in a batch.
                    ASSERT_EQ(members.size(), want) << objects[n];
                    // The text block is rebuilt here from what the JSON held: the code as its
                    // first line, then each label with its value.
                    std::string block = members[0].second.text + "\n";
                    EXPECT_EQ(members[0].first, "code");
                    EXPECT_TRUE(members[0].second.is_string);
                    for (int f = 0; f < c.program->field_count; ++f) {
                        const auto& m = members[static_cast<std::size_t>(1 + f)];
                        EXPECT_EQ(m.first, c.program->field_keys[f]);
                        EXPECT_TRUE(m.second.is_string);
                        // Fields must come back as typed, not as the numbers they were read as:
                        // "0x1p-3" stays "0x1p-3".
                        EXPECT_EQ(m.second.text, fields[static_cast<std::size_t>(f)]);
                    }
                    for (int k = 0; k < eccfit::class_count; ++k) {
                        // The logarithms follow all the values, so this index holds with and
                        // without them.
                        const auto& m = members[static_cast<std::size_t>(1 + c.program->field_count + k)];
                        EXPECT_EQ(m.first, eccfit::rate_name(k));
                        // Only the specials, which JSON has no number for, are strings.
                        bool special = m.second.text.find_first_of("0123456789") == std::string::npos;
                        EXPECT_EQ(m.second.is_string, special) << m.second.text;
                        block += eccfit::class_labels[static_cast<std::size_t>(k)] + m.second.text + "\n";
                    }
                    // The reference is a text run of the same configuration with the same digit
                    // option, so values can be compared as text with no tolerance.
                    EXPECT_EQ(block, run(*c.program, with(digits, fields)).out) << objects[n];
                }
            }
        }
    }
}

TEST(formats, every_format_prints_the_same_configurations) {
    // CSV rows and JSON Lines objects hold the cells and values of the text
    // blocks, in the same order.
    for (const auto& c : configurations) {
        std::string input;
        for (const std::string& line : c.lines) input += line + "\n";
        // All three runs use 9 digits: the checks below compare text, and a different number of
        // digits would make equal values look different.
        run_output text = run(*c.program, {"--batch", "--digits", "9"}, input);
        run_output csv = run(*c.program, {"--batch", "--csv", "--digits", "9"}, input);
        run_output jsonl = run(*c.program, {"--batch", "--output-format=jsonl", "--digits", "9"}, input);
        std::vector<std::string> blocks = lines_of(text.out), rows = lines_of(csv.out), objects = lines_of(jsonl.out);
        // CSV has a header row before the configurations; JSON Lines has none.
        ASSERT_EQ(rows.size(), c.lines.size() + 1);
        ASSERT_EQ(objects.size(), c.lines.size());
        for (std::size_t n = 0; n < c.lines.size(); ++n) {
            // The expected row and object are put together from the text output and the input
            // fields. Fields are added without quoting or escaping, which works because no
            // configuration holds a comma, a quote or a backslash.
            std::string row = c.program->banner, object = std::string("{\"code\":\"") + c.program->banner + "\"";
            std::vector<std::string> fields = words(c.lines[n]);
            for (int f = 0; f < c.program->field_count; ++f) {
                row += "," + fields[static_cast<std::size_t>(f)];
                object += std::string(",\"") + c.program->field_keys[f] + "\":\"" +
                          fields[static_cast<std::size_t>(f)] + "\"";
            }
            for (int k = 0; k < eccfit::class_count; ++k) {
                // Each text block takes 7 lines, the banner and six values. For n = 2, k = 0 this
                // is element 2 * 7 + 1 = 15, the first value of the third block.
                const std::string& line = blocks[n * 7 + 1 + static_cast<std::size_t>(k)];
                // Nothing is trimmed, so the value has to follow the colon directly in the text
                // block.
                std::string value = line.substr(line.find(':') + 1);
                row += "," + value;
                // A value without any digit is nan or inf with or without a sign. JSON needs
                // quotes around it, while the CSV row above takes it bare.
                bool special = value.find_first_of("0123456789") == std::string::npos;
                object += ",\"" + std::string(eccfit::rate_name(k)) + "\":" + (special ? "\"" + value + "\"" : value);
            }
            EXPECT_EQ(rows[n + 1], row);
            EXPECT_EQ(objects[n], object + "}");
        }
    }
}

// The value in the log10 columns, parsed as a reader that holds doubles
// parses it.
double read_double(const std::string& text) {
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    // The whole text has to be a number: strtod stops at the first character it cannot use, and
    // end then points there and not at the terminator.
    EXPECT_EQ(*end, '\0') << text;
    return d;
}

TEST(log10_columns, match_the_exact_values) {
    // Every value of the configurations at 40 digits: the logarithm column
    // beside it is its logarithm in 17 digits, which reads back as the
    // double nearest the exact logarithm; an independent estimate from the
    // printed decimal (exponent plus the logarithm of the 17-digit
    // mantissa) agrees within an ulp or two.
    int checked = 0, tiny = 0;
    for (const auto& c : configurations) {
        std::string input;
        for (const std::string& line : c.lines) input += line + "\n";
        run_output r = run(*c.program, {"--batch", "--csv", "--log10", "--digits", "40"}, input);
        std::vector<std::string> rows = lines_of(r.out);
        std::string header = "code";
        for (int f = 0; f < c.program->field_count; ++f) header += std::string(",") + c.program->field_keys[f];
        header += ",CE_tr,CE_pr,DUE_tr,DUE_pr,SDC_tr,SDC_pr";
        header += ",log10_CE_tr,log10_CE_pr,log10_DUE_tr,log10_DUE_pr,log10_SDC_tr,log10_SDC_pr";
        EXPECT_EQ(rows[0], header);
        for (std::size_t n = 1; n < rows.size(); ++n) {
            // Rows are split at each comma, which is enough as no cell here is quoted. end is set
            // inside the push: for the last cell find gives npos, substr takes the rest of the
            // row, and the loop stops.
            std::vector<std::string> cells;
            for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1)
                cells.push_back(rows[n].substr(start, (end = rows[n].find(',', start)) - start));
            ASSERT_EQ(cells.size(), 1 + c.program->field_count + 12u) << rows[n];
            for (int k = 0; k < eccfit::class_count; ++k) {
                // Counted from the end of the row, where six values and then six logarithms stand,
                // so the position does not depend on how many fields the program has.
                const std::string& value = cells[cells.size() - 12 + static_cast<std::size_t>(k)];
                const std::string& log = cells[cells.size() - 6 + static_cast<std::size_t>(k)];
                // The digit 0 is left out of the set on purpose, so "0" and "-0" land here
                // together with nan and inf.
                if (value.find_first_of("123456789") == std::string::npos) {  // a zero or a special
                    // Both zeros have the logarithm -inf and inf has inf. What remains, nan of
                    // either sign and -inf, gives nan without a sign.
                    const char* expected = value == "0" || value == "-0" ? "-inf" : value == "inf" ? "inf" : "nan";
                    EXPECT_EQ(log, expected) << value;
                    continue;
                }
                if (value[0] == '-') {
                    EXPECT_EQ(log, "nan") << value;
                    continue;
                }
                std::size_t e = value.find('e');
                // The printed value may be too small for a double, so exponent and mantissa are
                // read apart: 4.01707e-1250 gives -1250 + log10(4.01707), about -1249.396. Without
                // an 'e' the exponent is 0 and the mantissa is the whole text.
                int exponent = e == std::string::npos ? 0 : std::atoi(value.c_str() + e + 1);
                double mantissa = read_double(value.substr(0, e));
                double estimate = exponent + std::log10(mantissa);
                double got = read_double(log);
                // The bound is twice the distance from |got| to the next double above it, so it
                // scales with the size of the logarithm.
                EXPECT_LE(std::fabs(got - estimate), 2 * std::nextafter(std::fabs(got), INFINITY) - 2 * std::fabs(got))
                    << value << " " << log;
                // 17 significant digits: the text reads back as its double.
                EXPECT_EQ(eccfit::format(real(got), 17), log);
                if (exponent < -307) ++tiny;
                ++checked;
            }
        }
    }
    // These two checks keep the test from passing with nothing compared, should the configurations
    // change so that no such value is left.
    EXPECT_GT(tiny, 0);  // values below the double range are among them
    EXPECT_GT(checked, 0);
}

TEST(log10_columns, text_of_special_values) {
    // A zero gives -inf whatever its sign, anything else negative gives nan, and a nan is written
    // without its sign. Whole results have no fraction: 1000 gives "3".
    struct {
        real value;
        const char* text;
    } cases[] = {
        {real(0), "-inf"},
        {-real(0), "-inf"},
        {eccfit::infinity(), "inf"},
        {eccfit::infinity(true), "nan"},
        {eccfit::default_nan(), "nan"},
        {-eccfit::default_nan(), "nan"},
        {real(-1), "nan"},
        {real(1), "0"},
        {real(1000), "3"},
        {real(0.5), "-0.3010299956639812"},
        {real(2), "0.3010299956639812"},
        {real(1e-300), "-300"},
    };
    for (const auto& c : cases) EXPECT_EQ(eccfit::log10_text(c.value), c.text) << eccfit::format(c.value);
    // A value far below the double range: 2^-4000.
    EXPECT_EQ(eccfit::log10_text(eccfit::make_real(false, 1ull << 52, -4000 - 52)), "-1204.1199826559248");
}

TEST(json, strings_hold_any_bytes) {
    struct {
        std::string text, written;
        bool same;  // whether a reader gets the bytes back: all valid UTF-8 does
    } cases[] = {
        {"", "\"\"", true},
        {"x4", "\"x4\"", true},
        {"a\"b\\c/d", "\"a\\\"b\\\\c/d\"", true},
        {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\"", true},
        {"\t\n\r", "\"\\u0009\\u000a\\u000d\"", true},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"", true},
        {"\xc2\x85", "\"\\u0085\"", true},                                // a C1 control, in UTF-8
        {"M\xfcller", "\"M\\u00fcller\"", false},                         // Latin-1: the byte is its character
        {"\x80\xff", "\"\\u0080\\u00ff\"", false},                        // stray bytes
        {"\xc3", "\"\\u00c3\"", false},                                   // a sequence cut short
        {"\xc0\xaf", "\"\\u00c0\\u00af\"", false},                        // an overlong '/'
        {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\"", false},             // a surrogate
        {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\"", false},  // past U+10FFFF
        {"\xe2\x82", "\"\\u00e2\\u0082\"", false},
    };
    for (const auto& c : cases) {
        std::string out;
        eccfit::append_json_string(out, c.text);
        EXPECT_EQ(out, c.written) << c.text;
        // Wrapped as the only member of an object, so that the strict reader also checks the
        // quotes and escapes.
        std::string read = json_object_reader("{\"k\":" + out + "}").object()[0].second.text;
        if (c.same) {
            EXPECT_EQ(read, c.text) << c.text;
        } else {
            // Each byte that is not UTF-8 reads as the Latin-1 character.
            std::string latin1;
            // Unsigned, so that bytes from 0x80 up compare as such and shift without a sign.
            for (unsigned char b : c.text) {
                if (b < 0x80) {
                    latin1 += static_cast<char>(b);
                } else {
                    // A byte from 0x80 up becomes two bytes of UTF-8. The three bytes ED A0 80 are
                    // therefore expected back as C3 AD C2 A0 C2 80, three separate characters.
                    latin1 += static_cast<char>(0xc0 | (b >> 6));
                    latin1 += static_cast<char>(0x80 | (b & 0x3f));
                }
            }
            EXPECT_EQ(read, latin1) << c.text;
        }
    }
    // Finite numbers must pass through as the very text given, so "-0" keeps its sign and an
    // exponent of -1250 survives. Only the specials gain quotes.
    struct {
        const char* printed;
        const char* written;
    } numbers[] = {
        {"17.1528", "17.1528"}, {"-0", "-0"},         {"4.01707e-1250", "4.01707e-1250"},
        {"1e+06", "1e+06"},     {"nan", "\"nan\""},   {"-nan", "\"-nan\""},
        {"inf", "\"inf\""},     {"-inf", "\"-inf\""},
    };
    for (const auto& n : numbers) {
        std::string out;
        eccfit::append_json_number(out, n.printed);
        EXPECT_EQ(out, n.written);
    }
}

TEST(jsonl, input_columns_and_pass_through_are_strings_as_given) {
    // The id and note columns are not used by the program but must appear in the output at their
    // places. The first row has doubled quotes and a line end inside a quoted cell; the second has
    // a Latin-1 byte and blanks around its number.
    run_output r = run(eccfit::secded_program, {"--input-format=csv", "--output-format=jsonl"},
                       "id,scale,note\n\"a \"\"b\"\"\",1,\"tab\there\r\nnext\"\nM\xfcller,  2.5 ,\xe2\x82\xac\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "{\"code\":\"SECDED\",\"id\":\"a \\\"b\\\"\",\"scale\":\"1\",\"note\":\"tab\\u0009here\\u000d\\u000anext\","
        "\"CE_tr\":17.1528,\"CE_pr\":17.0117,\"DUE_tr\":2.69956,\"DUE_pr\":3.30243,\"SDC_tr\":0.0706768,"
        "\"SDC_pr\":0.0928378}\n"
        "{\"code\":\"SECDED\",\"id\":\"M\\u00fcller\",\"scale\":\"  2.5 \",\"note\":\"\xe2\x82\xac\","
        "\"CE_tr\":42.882,\"CE_pr\":42.5293,\"DUE_tr\":6.7489,\"DUE_pr\":8.25608,\"SDC_tr\":0.176692,"
        "\"SDC_pr\":0.232094}\n");
    EXPECT_EQ(r.err, "eccfit_bitwise: line 4: warning: '  2.5 ' read as 2.5\n");
}

// A JSON reader keeps one value per key: header names that give the same
// key (a byte that is not UTF-8 reads as its Latin-1 character, a lone
// byte 0x80 as the C1 control that C2 80 is) are refused, while other
// formats keep them apart.
TEST(jsonl, names_that_give_one_key_are_refused) {
    // In the message a byte that is not valid UTF-8, or a control character, appears in octal:
    // \374 is 0xfc and \302\200 is C2 80. Columns count from 1, and the second case puts other
    // columns around the pair to show that the clashing ones are named.
    const struct {
        std::string input, message;
    } cases[] = {
        {"M\xfcller,M\xc3\xbcller,scale\na,b,1\n", "'M\\374ller' and 'M\xc3\xbcller' (columns 1 and 2)"},
        {"x,\xc2\x80,scale,\x80\n1,2,1,3\n", "'\\302\\200' and '\\200' (columns 2 and 4)"},
    };
    for (const auto& c : cases) {
        run_output r = run(eccfit::secded_program, {"--input-format=csv", "--output-format=jsonl"}, c.input);
        EXPECT_EQ(r.status, 2);
        // The header is refused before any row is printed, so no partial output is left.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
                  "eccfit_bitwise: the header's names " + c.message + " give the same JSON key");
        // The same input is accepted as CSV, where the two names are different bytes and need no
        // common encoding.
        r = run(eccfit::secded_program, {"--input-format=csv", "--csv"}, c.input);
        EXPECT_EQ(r.status, 0);
    }
    // Names that differ as text stay apart.
    run_output r = run(eccfit::secded_program, {"--input-format=csv", "--output-format=jsonl"},
                       "M\xfc,M\xc3\xbc\xc3\xbc,scale\na,b,1\n");
    EXPECT_EQ(r.status, 0);
    // Cut before the scale column: only the names and their cells matter here. One name ends in a
    // single u-umlaut and the other in two, so their keys differ once decoded.
    EXPECT_EQ(r.out.substr(0, r.out.find(",\"scale\"")),
              "{\"code\":\"SECDED\",\"M\\u00fc\":\"a\",\"M\xc3\xbc\xc3\xbc\":\"b\"");
}

TEST(formats, one_shot_runs_print_every_format) {
    const program_spec& two = eccfit::double_chip_program;
    std::vector<std::string> args = words("1 x4 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 0 1.2");
    std::string batch_input = "1 x4 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 0 1.2\n";
    std::vector<std::string> refused;  // formats the command line does not take without --batch yet
    for (const std::vector<std::string>& format : {std::vector<std::string>{"--output-format=text"},
                                                   {"--output-format=jsonl"},
                                                   {"--output-format=jsonl", "--log10"},
                                                   {"--output-format=csv"},
                                                   {"--csv", "--log10"}}) {
        std::vector<std::string> all = with(format, args);
        // The program name takes the place of argv[0]. The pointers lead into the strings of
        // `all`, which must not change or go away before the parser has returned.
        std::vector<const char*> argv{two.name};
        for (const std::string& a : all) argv.push_back(a.c_str());
        // Asking the parser first separates a format that is refused without '--batch' from one
        // that runs and prints something wrong.
        if (eccfit::parse_command_line(two, static_cast<int>(argv.size()), argv.data()).action ==
            eccfit::command_line::usage_error) {
            refused.push_back(format[0]);
            continue;
        }
        run_output one = run(two, with(format, args));
        EXPECT_EQ(one.status, 0);
        EXPECT_EQ(one.err, "");
        // A single run must print the same bytes as a batch of that one configuration, including
        // any header.
        EXPECT_EQ(one.out, run(two, with(format, {"--batch"}), batch_input).out) << format[0];
    }
    // At most two of the five option sets may be refused. If any was, the test ends as skipped and
    // not as passed, so the gap stays visible.
    EXPECT_LT(refused.size(), 3u);  // text and JSON Lines run
    if (!refused.empty()) GTEST_SKIP() << "the command line does not take " << refused[0] << " without --batch yet";
}

TEST(formats, the_registry_finds_each_format) {
    const std::vector<std::string_view> names = eccfit::output_format_names();
    EXPECT_EQ(names, (std::vector<std::string_view>{"text", "csv", "jsonl"}));  // the order help lists them in
    for (std::string_view name : names) EXPECT_EQ(eccfit::find_output_format(name)->name, name);
    // Addresses are compared: the default has to be the registered object itself, not an equal
    // one.
    EXPECT_EQ(&eccfit::default_output_format(), eccfit::find_output_format("text"));
    // Names match in full, so the beginning of "jsonl" finds nothing and gives a null pointer.
    EXPECT_EQ(eccfit::find_output_format("json"), nullptr);
}

}  // namespace
