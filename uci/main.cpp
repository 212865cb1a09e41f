// varnek-uci: the engine for UCI chess programs. It loads the engine library Varnek.dll from its
// own folder and speaks UCI on standard input and output.
#include <cstdio>
#include <iostream>

#include "platform/dynamic_library.h"
#include "uci/engine_functions.h"
#include "uci/uci_session.h"

int main() {
    std::ios::sync_with_stdio(false);
    const std::string path = varnek::uci::engineLibraryBesideProgram();
    varnek::platform::DynamicLibrary library;
    if (!library.open(path)) {
        std::fprintf(stderr, "varnek-uci: cannot load the engine library %s: %s\n", path.c_str(),
                     library.error().c_str());
        return 1;
    }
    varnek::uci::EngineFunctions engine;
    if (const std::string missing = varnek::uci::bindEngineFunctions(library, engine); !missing.empty()) {
        std::fprintf(stderr, "varnek-uci: %s lacks the function %s\n", path.c_str(), missing.c_str());
        return 1;
    }
    {
        varnek::uci::UciSession session(engine, std::cout);
        session.run(std::cin);
    }
    return 0;
}
