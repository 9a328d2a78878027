// The baseline of the whole-run timing: start, print one line, exit.
#include <iostream>

int main() { std::cout << "SECDED" << std::endl; }
