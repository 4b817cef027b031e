/*
 * Builds vemo's help and usage texts from fixed strings. UsageLine puts "usage: " before one
 * command's usage, or before all of them stacked. Overview wraps UsageLine("") with the command
 * list, FolderCommandSummary and CommonHelp. ForCommand joins a command's usage line, a blank
 * line, its help body and CommonHelp. The audit, backup, restore and release texts come from
 * FolderCommandUsage and FolderCommandHelp through IsFolderCommand, so those names need no branch
 * of their own here.
 */
#include "cli/HelpTexts.h"

#include "cli/FolderCommands.h"

namespace {

// Usage strings hold neither "usage: " nor a trailing newline; UsageLine adds both.
const char StatusUsage[] = "vemo [--data DIR] status [--wait SECONDS]";
// A single-line usage. Its two parts are split only in the source and are joined by the compiler
// into one string.
const char ReadUsage[] =
    "vemo [--data DIR] read KIND --ecr N [--out FILE.dat] [--yes] [--timeout SECONDS]";

// The second line starts with 12 spaces, the width of "usage: vemo ". Once UsageLine prefixes the
// first line, the continued options line up under "[--data DIR]".
const char ProgramUsage[] =
    "vemo [--data DIR] program MODE --ecr N[,N...] --in FILE.dat\n"
    "            [--password TEXT] [--service-code NUMBER] [--yes] [--timeout SECONDS]";

// Uses the same 12-space continuation as ProgramUsage, for the same alignment under "usage: vemo
// ".
const char ReportUsage[] =
    "vemo [--data DIR] report KIND --ecr N[,N...] [--out FILE] [--format text|csv]\n"
    "            [--zero] [--yes] [--password TEXT] [--timeout SECONDS]";

// Help bodies begin with no blank line because ForCommand puts one after the usage line. They end
// with a newline so that CommonHelp, which itself starts with "\n", leaves exactly one blank line
// before the shared options.
const char ReportHelp[] =
    "Runs the report of KIND on the registers, as the window's Reports menu does:\n"
    "their counters are read and added up into one report.\n"
    "\n"
    "  KIND             totals | plu | departments | cashiers\n"
    "  --ecr N[,N...]   the registers to read, 1 to 8\n"
    "  --out FILE       write the report to FILE as the window's Save does (text:\n"
    "                   each line ended by CR LF); without it the report's lines\n"
    "                   go to standard output\n"
    "  --format text|csv  the form of the report; without it the extension of\n"
    "                   FILE decides (.txt, .csv), else text. PDF is made by the\n"
    "                   window only.\n"
    "  --zero           after FILE is written, zero the registers read, as the\n"
    "                   window's Zeroize does; only together with --out. vemo\n"
    "                   waits until each register has taken its zeroing, at\n"
    "                   most about 10 s; one not taken by then is withdrawn\n"
    "  --yes            answer Yes to the station's questions (overwriting FILE,\n"
    "                   zeroing); without it they are answered No\n"
    "  --password TEXT  the registers' password, up to 9 characters (default:\n"
    "                   none, as typing 0 in the window). The emulated registers\n"
    "                   (ecrsim, ./run demo) have none: leave it out.\n"
    "  --timeout SECONDS  wait at most this long for the registers to sign on,\n"
    "                   and abort the read when one stays silent this long\n"
    "                   (default 30)\n"
    "\n"
    "Exit status: 0 when the report was made (saved, and zeroed), 1 when a read\n"
    "failed, a register named was not read, a question was answered No, or a\n"
    "register could not be zeroed (each is named), 2 for bad arguments (--zero\n"
    "without --out) or files.\n";

// One line. serve takes no --ecr; the help below says it serves every register on line.
const char ServeUsage[] = "vemo [--data DIR] serve [--articles FILE.dbf] [--journal FILE]";

// The tab-separated line format described here is what scripts reading serve's standard output
// depend on, so it changes together with the code that prints the bookings.
const char ServeHelp[] =
    "Sells on line from the article table, for every register on line, until\n"
    "SIGINT (Ctrl-C) or SIGTERM: a register sends the code its operator keyed\n"
    "or scanned, vemo answers with the article's description, price and key,\n"
    "and books the sale in the table when the register confirms it. A code not\n"
    "in the table is added to it for the operator to complete, and the register\n"
    "sells it as its own PLU.\n"
    "\n"
    "  --articles FILE.dbf  the article table (default: the one Default.txt\n"
    "                   names; with none, every code is the register's own PLU)\n"
    "  --journal FILE   the sales journal (default: the table's name +\n"
    "                   \".journal\")\n"
    "\n"
    "Each booked sale or void is one line on standard output, written once the\n"
    "booking is on disk: sale or void, register, code, quantity, amount,\n"
    "separated by tabs. Only one program may have the table open at a time.\n"
    "\n"
    "Exit status: 0 when stopped by SIGINT or SIGTERM (the table is closed\n"
    "cleanly), 2 for bad arguments or a table that cannot be opened (named\n"
    "with the reason).\n";

// The option descriptions are indented so they start in column 20, the same column as in every
// other help body and in CommonHelp.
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

// The KIND words listed here should match what the read command accepts, since this text is the
// only list a user sees.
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

// Lists the MODE words, with --service-code limited to header and all. The exit status section
// mirrors the 0, 1 and 2 values of ExitCode.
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
    "                   as typing 0 in the window). The emulated registers\n"
    "                   (ecrsim, ./run demo) have none: leave it out.\n"
    "  --service-code NUMBER  the service code (header and all only); the\n"
    "                   emulated registers take 73184\n"
    "  --yes            answer Yes to the station's questions, such as \"Write on\n"
    "                   Fiscal Memory?\"; without it they are answered No, which\n"
    "                   drops the command\n"
    "  --timeout SECONDS  wait at most this long for the registers to sign on,\n"
    "                   and give up a register silent this long (default 30)\n"
    "\n"
    "Exit status: 0 when every register was programmed, 1 when one failed\n"
    "(\"Error on\" names it) or a question was answered No, 2 for bad arguments\n"
    "or a file that cannot be read (named with its line).\n";

// Appended after each command's help and after the overview's command list. It starts with "\n" to
// leave a blank line after the text it follows.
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

// Each known command gives one line. For example, UsageLine("status") is "usage: vemo [--data DIR]
// status [--wait SECONDS]\n".
std::string UsageLine(const std::string& command) {
    if (command == "status") return std::string("usage: ") + StatusUsage + "\n";
    if (command == "read") return std::string("usage: ") + ReadUsage + "\n";
    if (command == "program") return std::string("usage: ") + ProgramUsage + "\n";
    if (command == "report") return std::string("usage: ") + ReportUsage + "\n";
    if (command == "serve") return std::string("usage: ") + ServeUsage + "\n";
    // Folder commands come back without the prefix, so it is added here just as for the commands
    // above.
    if (IsFolderCommand(command)) return "usage: " + FolderCommandUsage(command) + "\n";
    // "" or any unmatched name stacks every usage. Each one after the first follows a newline and
    // 7 spaces, the width of "usage: ", so every "vemo" lands in column 8. The folder usages
    // already come joined with that same separator, and the last line names the help and version
    // forms.
    return std::string("usage: ") + StatusUsage + "\n       " + ReadUsage + "\n       " +
           ProgramUsage + "\n       " + ReportUsage + "\n       " + ServeUsage + "\n       " +
           FolderCommandUsage("") + "\n       vemo --help | vemo COMMAND --help | vemo --version\n";
}

// The command names are padded so descriptions start in column 20, the same as the
// FolderCommandSummary lines inserted after web. CommonHelp then follows, and the closing
// paragraph describes the output streams.
std::string Overview() {
    return "vemo: the station's command line, for unattended and scripted work with\n"
           "the registers. It runs the window's own commands on the same engine.\n\n" +
           UsageLine("") +
           "\n"
           "  status           list the registers and whether they are on line\n"
           "  read KIND        read data of one register, and save it to a file\n"
           "  program MODE     program a data file into registers\n"
           "  report KIND      read the registers' sales into a report; save, zero\n"
           "  serve            sell on line from the article table until stopped\n"
           "  articles ...     import, export, reprice or undo in the article table\n"
           "                   (vemo articles --help)\n"
           "  history KIND     the sales history: closings, totals, articles ...\n"
           "                   (vemo history --help)\n"
           "  sync --to URL    send the sales history to a chain's PostgreSQL server\n"
           "  web              the owner's pages in a browser (vemo web --help)\n" +
           FolderCommandSummary() + CommonHelp +
           "\n"
           "Progress goes to standard error, results to standard output. Exit status:\n"
           "0 success, 1 the command failed on a register, 2 bad arguments or files.\n";
}

// The result is the usage line, a blank line, the command's help body and CommonHelp. For example,
// ForCommand("read") starts "usage: vemo [--data DIR] read KIND" and ends with the --version line.
std::string ForCommand(const std::string& command) {
    if (command == "status") return UsageLine(command) + "\n" + StatusHelp + CommonHelp;
    if (command == "read") return UsageLine(command) + "\n" + ReadHelp + CommonHelp;
    if (command == "program") return UsageLine(command) + "\n" + ProgramHelp + CommonHelp;
    if (command == "report") return UsageLine(command) + "\n" + ReportHelp + CommonHelp;
    if (command == "serve") return UsageLine(command) + "\n" + ServeHelp + CommonHelp;
    // Folder commands take their bodies from FolderCommandHelp. It is reached only after
    // IsFolderCommand, because FolderCommandHelp would otherwise return audit's help for any name.
    if (IsFolderCommand(command))
        return UsageLine(command) + "\n" + FolderCommandHelp(command) + CommonHelp;
    // An empty result tells the caller the name matched no command handled here.
    return {};
}

} // namespace HelpTexts
