// ecrsim: cash registers on pseudo-terminals, for the station's demo and for
// trying the station by hand.

#include "CommandLoop.h"
#include "ReplayCommand.h"

#include "sim/RegisterEmulator.h"
#include "sim/SampleShop.h"

#include "VemoVersion.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

// The console's help closes the usage text, so one page covers both the options and the commands.
void usage(std::ostream& out) {
    out << "usage: ecrsim [--registers N] [--folder DIR] [--baud RATE] [--no-sign-on]\n"
           "       ecrsim --replay FILE [--folder DIR] [--baud RATE] [--patience SECONDS]\n"
           "       ecrsim --help | --version\n"
           "Starts N cash registers (1 to 8, default 2) on pseudo-terminals, writes Ports.txt\n"
           "into DIR (default: the current directory), prints the ports and reads commands\n"
           "from standard input. At the end of the input it runs on until interrupted.\n\n"
           "With --replay it plays the registers' side of a capture (vemo --capture FILE,\n"
           "VemoMngr --capture FILE) instead: each register chunk goes out once the station\n"
           "has sent what came before it, and the replay stops at the first byte the\n"
           "station sends otherwise than recorded, naming its offset, or when the station\n"
           "stays silent for SECONDS (default 30). Exit status 0 when all matched.\n\n"
        << vemo::sim::CommandLoop::help();
}

} // namespace

int main(int argc, char** argv) {
    // Defaults are two registers at 9600 baud, with Ports.txt in the current directory and sign-on
    // on.
    int count = 2;
    int baud = 9600;
    std::string folder = ".";
    bool signOn = true;
    std::string replay;
    int patience = 30;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the argument after the option; when the option is last, it prints the usage and
        // exits with status 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage(std::cerr);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--registers" || arg == "-n")
            count = std::atoi(value().c_str());
        else if (arg == "--folder" || arg == "-d")
            folder = value();
        else if (arg == "--baud")
            baud = std::atoi(value().c_str());
        else if (arg == "--no-sign-on")
            signOn = false;
        else if (arg == "--replay")
            replay = value();
        else if (arg == "--patience")
            patience = std::atoi(value().c_str());
        else if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        } else if (arg == "--version") {
            std::cout << "ecrsim " << VemoVersion << "\n";
            return 0;
        } else {
            usage(std::cerr);
            return 2;
        }
    }
    // Replay is chosen before the register count is checked, so --registers and --no-sign-on have
    // no effect with it.
    if (!replay.empty()) {
        // atoi turns a non-number into 0, which this check rejects along with negatives.
        if (patience < 1) {
            std::cerr << "ecrsim: --patience takes a number of seconds\n";
            return 2;
        }
        return vemo::sim::ReplayCapture(replay, folder, baud, patience);
    }
    // A count that atoi could not read is 0 and fails here as well.
    if (count < 1 || count > 8) {
        std::cerr << "ecrsim: 1 to 8 registers\n";
        return 2;
    }
    std::vector<vemo::sim::RegisterEmulator::RegisterSetup> setups;
    // Each register gets its own copy of the sample shop, named by its number.
    for (int n = 1; n <= count; ++n)
        setups.push_back({vemo::sim::SampleShop::registerMemory(n), signOn});
    vemo::sim::RegisterEmulator emulator(std::move(setups));
    if (!emulator.writePortsFile(folder, baud)) {
        std::cerr << "ecrsim: cannot write " << folder << "/Ports.txt: " << std::strerror(errno)
                  << "\n";
        return 1;
    }
    // std::endl flushes each line, so a program reading ecrsim's output sees the ports before any
    // command is typed.
    for (int n = 1; n <= count; ++n)
        std::cout << "ECR " << n << " " << emulator.slavePath(n) << std::endl;

    vemo::sim::CommandLoop commands(emulator, std::cout);
    std::string line;
    // Output is flushed after each command for the same reason. When input ends, the loop is left
    // without quitting.
    while (std::getline(std::cin, line)) {
        if (!commands.run(line)) return 0;
        std::cout.flush();
    }
    // Without a console the registers stay on line until the demo stops
    // them with a signal; closing the ports is then the system's job.
    for (;;)
        ::pause();
}
