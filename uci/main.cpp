// varnek-uci: the engine for UCI chess programs, one program with the engine linked in, speaking
// UCI on standard input and output.
#include <iostream>

#include "uci/uci_session.h"

int main() {
    std::ios::sync_with_stdio(false);
    varnek::uci::UciSession session(std::cout);
    session.run(std::cin);
    return 0;
}
