#include "frame/io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>

namespace eccfit {

namespace {

// A descriptor set non-blocking by whoever started the program (an event
// loop, a job runner) says "try again" where a blocking one would wait:
// the wait is made here, until the descriptor is ready or has failed,
// whose reason the next read or write then gives.
bool waited(int fd, short events) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd p{fd, events, 0};
    while (::poll(&p, 1, -1) < 0)
        if (errno != EINTR) return false;
    return true;
}

}  // namespace

long fd_source::read(char* buf, std::size_t n) {
    for (;;) {
        ssize_t got = ::read(fd_, buf, n);
        if (got >= 0) return static_cast<long>(got);
        if (errno == EINTR || waited(fd_, POLLIN)) continue;
        error = errno;
        return -1;
    }
}

bool fd_source::may_wait() {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

bool fd_sink::write(const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t put = ::write(fd_, data, n);
        if (put < 0) {
            if (errno == EINTR || waited(fd_, POLLOUT)) continue;
            error = errno;
            return false;
        }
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
        if (at_hand <= 0) at_hand = 1;
    }
    std::streamsize want = static_cast<std::streamsize>(n) < at_hand ? static_cast<std::streamsize>(n) : at_hand;
    return static_cast<long>(b->sgetn(buf, want));
}

bool stream_source::may_wait() { return !in_.rdbuf() || in_.rdbuf()->in_avail() <= 0; }

void write_out_of_memory(byte_sink& err, const char* program) {
    static constexpr char text[] = ": out of memory\n";
    if (err.write(program, std::strlen(program))) err.write(text, sizeof text - 1);
}

bool stream_sink::write(const char* data, std::size_t n) {
    out_.write(data, static_cast<std::streamsize>(n));
    return static_cast<bool>(out_.flush());
}

bool output_buffer::flush() {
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
