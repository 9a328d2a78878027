#pragma once
// A program's message on standard error, as GNU tools write one: the
// program's name, a colon, what was wrong, on a line of its own.

#include <string>
#include <string_view>

namespace eccfit {

class byte_sink;

// "program: text" and its line end.
std::string message_line(const char* program, std::string_view text);
// Writes message_line(program, text) in one write, so that the line stays
// whole beside other writers of the same standard error.
void write_message(byte_sink& err, const char* program, std::string_view text);
// "program: out of memory" and its line end, written in pieces: there may
// be no memory left to build the line in.
void write_out_of_memory(byte_sink& err, const char* program);

}  // namespace eccfit
