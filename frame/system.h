#pragma once
// What the programs ask of the operating system beyond reading and writing,
// in one place, with what stands in where a platform lacks it: readiness
// and waiting (poll), the CPUs a process may use (its affinity mask) and
// the byte-exact standard streams Windows must be asked for.

namespace eccfit {

// Whether a read from fd now could wait for input to arrive. Without poll
// it says yes: output is then sent before each read, as it would be for a
// terminal.
bool read_may_wait(int fd);

// After a read (or, with `writing`, a write) on fd failed: whether it
// failed only for want of waiting, and the wait is now made. A descriptor
// set non-blocking by whoever started the program (an event loop, a job
// runner) says "try again" where a blocking one would wait: the wait is
// made here, until the descriptor is ready or has failed, whose reason the
// next read or write then gives. Without poll there is no such wait, and
// "try again" is the failure's reason.
bool waited(int fd, bool writing);

// The bytes left to read from fd where it is a regular file (its size less
// its offset), or -1 where that is unknown: a pipe, a terminal, a platform
// not asked.
long long bytes_left(int fd);

// The CPUs this process may run on by its affinity mask, or 0 where the
// platform has none to ask.
int affinity_cpus();

// A file opened for reading as bytes, not inherited by programs started
// later; its descriptor, or -1 with errno set.
int open_for_reading(const char* name);

// Standard input, output and error as bytes: Windows would otherwise turn
// "\n" into "\r\n" and stop reading at a ^Z.
void binary_standard_streams();

}  // namespace eccfit
