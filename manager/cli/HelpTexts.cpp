#include "cli/HelpTexts.h"

namespace {

const char StatusUsage[] = "vemo [--data DIR] status [--wait SECONDS]";
const char ReadUsage[] =
    "vemo [--data DIR] read KIND --ecr N [--out FILE.dat] [--yes] [--timeout SECONDS]";

const char ProgramUsage[] =
    "vemo [--data DIR] program MODE --ecr N[,N...] --in FILE.dat\n"
    "            [--password TEXT] [--service-code NUMBER] [--yes] [--timeout SECONDS]";

const char StatusHelp[] =
    "Lists the registers that have a port in Ports.txt: number, port, whether it\n"
    "is on line, the name it gave when it signed on, its type and model code.\n"
    "A register is on line once it has identified itself while vemo listens;\n"
    "a register that is switched on is asked to, at its next sign of life.\n"
    "\n"
    "  --wait SECONDS   wait at most this long for every register with a port to\n"
    "                   sign on and its type read to end (default 30; 0: list at\n"
    "                   once)\n"
    "\n"
    "Exit status: 0 when every register with a port is on line, 1 when one is\n"
    "not (they are named on standard error), 2 for bad arguments or files.\n";

const char ReadHelp[] =
    "Runs Get Data of KIND on register N, as the window's Get Data menu does,\n"
    "and with --out saves what was read as a configuration data file (and the\n"
    "stock counters in the inventory file beside it), as Save Conf File does.\n"
    "\n"
    "  KIND             all | plu | departments | cashiers | messages |\n"
    "                   vat-options | currencies\n"
    "  --ecr N          the register to read, 1 to 8\n"
    "  --out FILE.dat   where to save; \".dat\" is added to a name without an\n"
    "                   extension. Nothing is saved when the read fails.\n"
    "  --yes            answer Yes to the station's questions (overwriting an\n"
    "                   existing file); without it they are answered No\n"
    "  --timeout SECONDS  wait at most this long for the register to sign on,\n"
    "                   and abort the read when it stays silent this long\n"
    "                   (default 30)\n"
    "\n"
    "Exit status: 0 when read (and saved), 1 when the read failed (\"Error on\"\n"
    "names the register) or a question was answered No, 2 for bad arguments\n"
    "or files.\n";

const char ProgramHelp[] =
    "Loads FILE.dat as Load Conf File does and programs it into the registers,\n"
    "as the window's Configure menu does: the type of the first register is\n"
    "read first, and where only changed PLUs are to be sent, its PLUs too.\n"
    "\n"
    "  MODE             header | messages | vat | cashiers | departments | plu |\n"
    "                   options | currencies | all | plu-prices\n"
    "  --ecr N[,N...]   the registers to program, 1 to 8\n"
    "  --in FILE.dat    the configuration data file (and its inventory file)\n"
    "  --password TEXT  the registers' password, up to 9 characters (default: none,\n"
    "                   as typing 0 in the window)\n"
    "  --service-code NUMBER  the service code (header and all only)\n"
    "  --yes            answer Yes to the station's questions, such as \"Write on\n"
    "                   Fiscal Memory?\"; without it they are answered No, which\n"
    "                   drops the command\n"
    "  --timeout SECONDS  wait at most this long for the registers to sign on,\n"
    "                   and give up a register silent this long (default 30)\n"
    "\n"
    "Exit status: 0 when every register was programmed, 1 when one failed\n"
    "(\"Error on\" names it) or a question was answered No, 2 for bad arguments\n"
    "or a file that cannot be read (named with its line).\n";

const char CommonHelp[] =
    "\n"
    "  --data DIR       the station's data folder (Ports.txt, ecrprog.chr,\n"
    "                   Captions.txt, prog1.out ...), as for VemoMngr --data\n"
    "  --capture FILE   record every byte to and from the registers in FILE, for\n"
    "                   support (ecrsim --replay FILE plays it back)\n"
    "  --help           this text; vemo COMMAND --help for one command\n"
    "  --version        the version of vemo\n";

} // namespace

namespace HelpTexts {

std::string UsageLine(const std::string& command) {
    if (command == "status") return std::string("usage: ") + StatusUsage + "\n";
    if (command == "read") return std::string("usage: ") + ReadUsage + "\n";
    if (command == "program") return std::string("usage: ") + ProgramUsage + "\n";
    return std::string("usage: ") + StatusUsage + "\n       " + ReadUsage + "\n       " +
           ProgramUsage + "\n       vemo --help | vemo COMMAND --help | vemo --version\n";
}

std::string Overview() {
    return "vemo: the station's command line, for unattended and scripted work with\n"
           "the registers. It runs the window's own commands on the same engine.\n\n" +
           UsageLine("") +
           "\n"
           "  status           list the registers and whether they are on line\n"
           "  read KIND        read data of one register, and save it to a file\n"
           "  program MODE     program a data file into registers\n" +
           CommonHelp +
           "\n"
           "Progress goes to standard error, results to standard output. Exit status:\n"
           "0 success, 1 the command failed on a register, 2 bad arguments or files.\n";
}

std::string ForCommand(const std::string& command) {
    if (command == "status") return UsageLine(command) + "\n" + StatusHelp + CommonHelp;
    if (command == "read") return UsageLine(command) + "\n" + ReadHelp + CommonHelp;
    if (command == "program") return UsageLine(command) + "\n" + ProgramHelp + CommonHelp;
    return {};
}

} // namespace HelpTexts
