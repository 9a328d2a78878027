#include "frame/line_reader.h"

#include <cstring>

namespace eccfit {

bool line_reader::refill() {
    if (ended_) return false;
    long got = in_.read(buf_.data(), buf_.size());
    if (got <= 0) {
        ended_ = true;
        read_failed_ = got < 0;
        return false;
    }
    pos_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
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
        if (!skipping && text.size() > max_ && text.back() != '\r') skip();
        return skipping ? too_long : line;
    };
    for (;;) {
        if (pos_ == end_ && !refill()) {
            if (read_failed_) return failed;
            if (!any) return end;
            return ended();  // a last line without its LF
        }
        any = true;
        const char* start = buf_.data() + pos_;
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
