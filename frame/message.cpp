/*
 * Builds a program's message lines and writes them to a sink, with a second path that builds no
 * string.
 */
#include <eccfit/frame/message.h>

#include <cstring>

#include <eccfit/frame/io.h>

namespace eccfit {

std::string message_line(const char* program, std::string_view text) {
    std::string line(program);
    line += ": ";
    line += text;
    line += '\n';
    return line;
}

void write_message(byte_sink& err, const char* program, std::string_view text) {
    std::string line = message_line(program, text);
    err.write(line.data(), line.size());
}

void write_out_of_memory(byte_sink& err, const char* program) {
    static constexpr char text[] = ": out of memory\n";
    // The size leaves out the literal's closing NUL, and a failed first write ends the message.
    if (err.write(program, std::strlen(program))) err.write(text, sizeof text - 1);
}

}  // namespace eccfit
