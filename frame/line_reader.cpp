#include <eccfit/frame/line_reader.h>

#include <cstring>

#include <eccfit/frame/input_line.h>

namespace eccfit {

bool line_reader::refill() {
    if (ended_) return false;
    long got = in_.read(buf_.get(), buf_size);
    if (got <= 0) {
        ended_ = true;
        read_failed_ = got < 0;
        return false;
    }
    pos_ = 0;
    end_ = static_cast<std::size_t>(got);
    read_ += end_;
    if (at_start_) skip_byte_order_mark();
    return true;
}

// Editors start UTF-8 text with a byte order mark; it is no part of the
// first line. The mark may arrive in pieces.
void line_reader::skip_byte_order_mark() {
    static constexpr char mark[] = "\xef\xbb\xbf";
    constexpr std::size_t size = sizeof mark - 1;
    at_start_ = false;
    while (end_ < size && std::memcmp(buf_.get(), mark, end_) == 0) {
        long got = in_.read(buf_.get() + end_, buf_size - end_);
        if (got <= 0) {
            // What came is still read; the end or the failure comes next.
            ended_ = true;
            read_failed_ = got < 0;
            break;
        }
        end_ += static_cast<std::size_t>(got);
        read_ += static_cast<std::size_t>(got);
    }
    if (end_ >= size && std::memcmp(buf_.get(), mark, size) == 0) pos_ = size;
}

line_reader::status line_reader::next(std::string& text) {
    text.clear();
    bool skipping = false, any = false;
    // A line past the bound is skipped to its end, holding no memory.
    auto skip = [&] {
        skipping = true;
        text.clear();
        text.shrink_to_fit();
    };
    // A CR before the LF belongs to the line end, not to the line: one byte
    // more is held, and kept only if it is that CR.
    auto ended = [&] {
        if (!skipping && text.size() > max_ && !ends_in_cr(text)) skip();
        return skipping ? too_long : line;
    };
    for (;;) {
        if (pos_ == end_) {
            if (refill()) continue;  // a buffer that held only the byte order mark is passed over
            if (read_failed_) return failed;
            if (!any) return end;
            return ended();  // a last line without its LF
        }
        any = true;
        const char* start = buf_.get() + pos_;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
        std::size_t n = lf ? static_cast<std::size_t>(lf - start) : end_ - pos_;
        if (!skipping) {
            if (text.size() + n > max_ + 1)
                skip();
            else
                text.append(start, n);
        }
        pos_ += n;
        if (lf) {
            ++pos_;
            return ended();
        }
    }
}

}  // namespace eccfit
