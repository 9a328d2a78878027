// Batch input up to the fields, without a model: the line reader over a
// source that hands out the bytes in pieces of any size, then each line's
// control characters and fields. Every line comes back as it was (a byte
// order mark that starts the input passed over), a line over the bound is
// passed over whole, and the fields are the blank-separated words of the
// line.
//
// Byte 0 picks the line bound, byte 1 how many fields a line may give,
// byte 2 the sizes of the pieces and whether the input ends in a read
// error; the rest is the input.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <eccfit/frame/batch_line.h>
#include <eccfit/frame/io.h>
#include <eccfit/frame/line_reader.h>

namespace {

using namespace eccfit;

[[noreturn]] void fail(const char* what, std::string_view line) {
    std::fprintf(stderr, "batch line check failed: %s\nline (%zu bytes): [%.*s]\n", what, line.size(),
                 static_cast<int>(line.size() < 200 ? line.size() : 200), line.data());
    std::abort();
}

// The input in pieces of 1 to 64 bytes, their sizes drawn from a seed, or
// as much as is asked for; then the end, or a read error.
class piece_source : public byte_source {
public:
    piece_source(std::string_view bytes, unsigned seed, bool pieces, bool fails)
        : bytes_(bytes), state_(seed | 1u), pieces_(pieces), fails_(fails) {}

    long read(char* buf, std::size_t n) override {
        if (at_ == bytes_.size()) {
            if (!fails_) return 0;
            error = EIO;
            return -1;
        }
        std::size_t want = n;
        if (pieces_) {
            state_ = state_ * 1103515245u + 12345u;
            std::size_t piece = 1 + (state_ >> 16) % 64;
            if (piece < want) want = piece;
        }
        if (want > bytes_.size() - at_) want = bytes_.size() - at_;
        for (std::size_t i = 0; i < want; ++i) buf[i] = bytes_[at_ + i];
        at_ += want;
        return static_cast<long>(want);
    }
    bool may_wait() override { return false; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    unsigned state_;
    bool pieces_, fails_;
};

bool blank(char c) { return c == ' ' || c == '\t'; }

// The first control character other than a tab, a CR that ends the line
// excepted.
std::size_t first_control(std::string_view line) {
    std::size_t n = line.size();
    if (n > 0 && line[n - 1] == '\r') --n;
    for (std::size_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x20 ? c != '\t' : c == 0x7f) return i;
    }
    return std::string_view::npos;
}

std::vector<std::string> words(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string> result;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        if (i > start) result.emplace_back(line.substr(start, i - start));
    }
    return result;
}

void check_fields(std::string_view original, std::string line, int wanted) {
    std::vector<const char*> fields;
    int given = split_batch_line(line, wanted, fields);
    std::vector<std::string> w = words(original);
    if (w.empty() || w[0][0] == '#') {
        if (given != -1) fail("a blank or comment line gave fields", original);
        return;
    }
    int expected = static_cast<int>(w.size()) < wanted ? static_cast<int>(w.size()) : wanted;
    if (given != expected || static_cast<int>(fields.size()) != given) fail("field count", original);
    for (int i = 0; i < given; ++i) {
        const char* f = fields[static_cast<std::size_t>(i)];
        if (f < line.data() || f >= line.data() + line.size()) fail("a field outside the line", original);
        if (w[static_cast<std::size_t>(i)] != f) fail("a field differs from the word", original);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // Bounds around the lengths the input can reach, and the real one.
    std::size_t bound = data[0] == 0xff ? max_line_bytes : std::size_t{data[0]} * 4 + 1;
    int wanted = 1 + data[1] % 16;
    bool pieces = (data[2] & 1) != 0, fails = (data[2] & 2) != 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 3, size - 3);
    piece_source source(input, data[2], pieces, fails);
    line_reader reader(source, bound);

    // The lines as the input holds them: LF-terminated, the last one
    // possibly not; a byte order mark that starts the input is no part of
    // the first.
    if (input.substr(0, 3) == "\xef\xbb\xbf") input.remove_prefix(3);
    std::size_t at = 0;
    std::string text;
    for (;;) {
        line_reader::status s = reader.next(text);
        if (s == line_reader::end || s == line_reader::failed) {
            std::size_t lf = input.find('\n', at);
            if (s == line_reader::end && (fails || at != input.size())) fail("end before the input's end", text);
            if (s == line_reader::failed && (!fails || lf != std::string_view::npos))
                fail("a failed read too early", text);
            if (s == line_reader::failed && reader.error() != EIO) fail("the read error's errno", text);
            if (reader.next(text) != s) fail("the input goes on after its end", text);
            break;
        }
        if (at >= input.size()) fail("a line after the input", text);
        std::size_t lf = input.find('\n', at);
        if (lf == std::string_view::npos && fails) fail("a partial line before a read error", text);
        std::size_t end = lf == std::string_view::npos ? input.size() : lf;
        std::string_view original = input.substr(at, end - at);
        at = lf == std::string_view::npos ? input.size() : lf + 1;
        if (s == line_reader::too_long) {
            if (original.size() <= bound) fail("a line within the bound taken as too long", original);
            continue;
        }
        if (s != line_reader::line) fail("no such status", text);
        if (text != original) fail("a line differs from the input", original);
        std::size_t control = control_character(text);
        if (control != first_control(original)) fail("control character", original);
        if (control == std::string::npos) {
            check_fields(original, text, wanted);
        } else {
            std::vector<const char*> fields;
            split_batch_line(text, wanted, fields);  // never run, but must be safe
        }
    }
    return 0;
}
