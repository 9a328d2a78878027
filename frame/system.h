#pragma once
// What the programs ask of the operating system beyond reading and writing,
// in one place, with what stands in where a platform lacks it: readiness
// (poll), the CPUs a process may use (its affinity mask) and the byte-exact
// standard streams Windows must be asked for.

namespace eccfit {

// Whether a read from fd now could wait for input to arrive. Without poll
// it says yes: output is then sent before each read, as it would be for a
// terminal.
bool read_may_wait(int fd);

// The CPUs this process may run on by its affinity mask, or 0 where the
// platform has none to ask.
int affinity_cpus();

// Standard input, output and error as bytes: Windows would otherwise turn
// "\n" into "\r\n" and stop reading at a ^Z.
void binary_standard_streams();

}  // namespace eccfit
