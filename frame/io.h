#pragma once
// The bytes a program reads and writes. The process reads and writes its
// file descriptors directly, so that a failed read or write is seen with its
// reason, and no stream or locale is set up for a run; tests hand in
// strings or streams instead.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace eccfit {

class byte_source {
public:
    virtual ~byte_source() = default;
    // Up to n bytes into buf: their count, 0 at the end of the input, or -1
    // for a read error, whose errno `error` then gives.
    virtual long read(char* buf, std::size_t n) = 0;
    // Whether a read now could wait for input to arrive.
    virtual bool may_wait() = 0;
    // The bytes still to come where the source knows them (a file), or -1.
    virtual long long left() { return -1; }
    int error = 0;
};

class byte_sink {
public:
    virtual ~byte_sink() = default;
    // Writes all n bytes, or returns false, with the errno of the failed
    // write in `error` where there is one.
    virtual bool write(const char* data, std::size_t n) = 0;
    int error = 0;
};

class fd_source : public byte_source {
public:
    explicit fd_source(int fd) : fd_(fd) {}
    long read(char* buf, std::size_t n) override;
    bool may_wait() override;
    long long left() override;

private:
    int fd_;
};

class fd_sink : public byte_sink {
public:
    explicit fd_sink(int fd) : fd_(fd) {}
    bool write(const char* data, std::size_t n) override;

private:
    int fd_;
};

// A stream as a source or a sink. The source reads no more than the stream
// has at hand, so that input fed a line at a time is answered a line at a
// time.
class stream_source : public byte_source {
public:
    explicit stream_source(std::istream& in) : in_(in) {}
    long read(char* buf, std::size_t n) override;
    bool may_wait() override;

private:
    std::istream& in_;
};

class stream_sink : public byte_sink {
public:
    explicit stream_sink(std::ostream& out) : out_(out) {}
    bool write(const char* data, std::size_t n) override;

private:
    std::ostream& out_;
};

// Output collected and sent on in large writes; once a write has failed,
// nothing more is sent.
class output_buffer {
public:
    explicit output_buffer(byte_sink& sink) : sink_(sink) {}
    void append(std::string_view text) {
        text_.append(text.data(), text.size());
        if (text_.size() >= flush_size) flush();
    }
    // Sends what is collected; false once any write has failed.
    bool flush();
    bool failed() const { return failed_; }
    // "cannot write to standard output", with the reason where it is known.
    std::string failure() const;

private:
    static constexpr std::size_t flush_size = 1 << 16;
    byte_sink& sink_;
    std::string text_;
    bool failed_ = false;
};

}  // namespace eccfit
