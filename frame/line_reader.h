#pragma once
// Batch input, a line at a time, with a bound on the length of a line: a
// longer one is passed over without being held, so that memory stays
// bounded whatever arrives.

#include <cstddef>
#include <memory>
#include <string>

#include <eccfit/frame/io.h>

namespace eccfit {

// The longest batch line, without its LF: far beyond any configuration,
// small enough that a few per thread cost little.
constexpr std::size_t max_line_bytes = std::size_t{1} << 20;

class line_reader {
public:
    enum status { line, too_long, end, failed };

    explicit line_reader(byte_source& in, std::size_t max_line = max_line_bytes) : in_(in), max_(max_line) {}

    // The next line, without its LF, into text; a UTF-8 byte order mark
    // that starts the input is no part of it. too_long: a line longer
    // than the bound, skipped; failed: a read error (errno in error()),
    // with the partial line dropped.
    status next(std::string& text);
    // Whether the next call could wait for input.
    bool may_wait() { return pos_ == end_ && !ended_ && in_.may_wait(); }
    int error() const { return in_.error; }
    // The bytes not yet taken as lines, or -1 where the source cannot say;
    // and those taken so far.
    long long bytes_left() {
        long long n = in_.left();
        return n < 0 ? -1 : n + static_cast<long long>(end_ - pos_);
    }
    unsigned long long bytes_taken() const { return read_ - (end_ - pos_); }

private:
    bool refill();
    void skip_byte_order_mark();

    byte_source& in_;
    std::size_t max_;
    // Filled by reads alone: nothing is written to it before.
    static constexpr std::size_t buf_size = std::size_t{1} << 16;
    std::unique_ptr<char[]> buf_{new char[buf_size]};
    std::size_t pos_ = 0, end_ = 0;
    unsigned long long read_ = 0;  // bytes read from the source
    bool at_start_ = true, ended_ = false, read_failed_ = false;
};

}  // namespace eccfit
