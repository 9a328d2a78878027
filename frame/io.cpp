/*
 * Moves bytes through descriptors or streams behind one interface. A source returns what a single
 * successful read gives, while a descriptor sink loops until all bytes are out. output_buffer
 * collects text in front of a sink and makes its first failure permanent.
 */
#include <eccfit/frame/io.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>

#include <eccfit/frame/system.h>

namespace eccfit {

long fd_source::read(char* buf, std::size_t n) {
    for (;;) {
        ssize_t got = ::read(fd_, buf, n);
        if (got >= 0) return static_cast<long>(got);
        // errno is stored after this call, so waited must leave it unchanged when it returns
        // false.
        if (errno == EINTR || waited(fd_, false)) continue;
        error = errno;
        return -1;
    }
}

bool fd_source::may_wait() { return read_may_wait(fd_); }

long long fd_source::left() { return bytes_left(fd_); }

bool fd_sink::write(const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t put = ::write(fd_, data, n);
        if (put < 0) {
            if (errno == EINTR || waited(fd_, true)) continue;
            error = errno;
            return false;
        }
        // A write may take only part: if 4 of 10 bytes go out, the next turn sends the other 6.
        data += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

long stream_source::read(char* buf, std::size_t n) {
    std::streambuf* b = in_.rdbuf();
    if (!b) return 0;
    std::streamsize at_hand = b->in_avail();
    if (at_hand <= 0) {
        // One refill at most: the stream may be fed a line at a time.
        if (b->sgetc() == std::char_traits<char>::eof()) return 0;
        at_hand = b->in_avail();
        // sgetc has just seen a character, so one can be taken even when the buffer reports none.
        if (at_hand <= 0) at_hand = 1;
    }
    std::streamsize want = static_cast<std::streamsize>(n) < at_hand ? static_cast<std::streamsize>(n) : at_hand;
    return static_cast<long>(b->sgetn(buf, want));
}

bool stream_source::may_wait() { return !in_.rdbuf() || in_.rdbuf()->in_avail() <= 0; }

bool stream_sink::write(const char* data, std::size_t n) {
    out_.write(data, static_cast<std::streamsize>(n));
    return static_cast<bool>(out_.flush());
}

bool output_buffer::flush() {
    // After a failure the sink is not called again, but the text is still cleared, so it cannot
    // pile up.
    if (!failed_ && !text_.empty() && !sink_.write(text_.data(), text_.size())) failed_ = true;
    text_.clear();
    return !failed_;
}

std::string output_buffer::failure() const {
    std::string text = "cannot write to standard output";
    if (sink_.error != 0) text += std::string(": ") + std::strerror(sink_.error);
    return text;
}

}  // namespace eccfit
