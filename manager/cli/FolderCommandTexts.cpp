// The words of the commands on the data folder's files: their names, usage
// lines and help, apart from running them, for the argument parser alone.
#include "cli/FolderCommands.h"

namespace {

// Usage strings carry no "usage: " prefix because the caller adds it. The second line opens with 7
// spaces, the width of "usage: ", so once the prefix is added its "vemo" sits under the first
// line's.
const char AuditUsage[] = "vemo [--data DIR] audit [--from WHEN] [--to WHEN] "
                          "[--format text|csv|json]\n"
                          "       vemo [--data DIR] audit verify [--newest HASH]";

// Help bodies begin without a blank line and end with a newline. HelpTexts::ForCommand puts a
// blank line after the usage line and appends CommonHelp after the body. AuditHelp is also what
// FolderCommandHelp returns for any name it does not match.
const char AuditHelp[] =
    "Lists the audit log (audit.log in the data folder): every operator action\n"
    "that changes money, data or registers, with its time, the OS user and the\n"
    "host, the program (window or vemo), the registers and what was done.\n"
    "\n"
    "  --from WHEN      entries at or after WHEN: YYYY-MM-DD or\n"
    "                   YYYY-MM-DDTHH:MM[:SS], local time\n"
    "  --to WHEN        entries up to WHEN (a date alone: to the end of that day)\n"
    "  --format text|csv|json  text columns (default); CSV with the header\n"
    "                   time,user,program,action,ecr,details; or the entries as\n"
    "                   stored, one JSON object a line\n"
    "\n"
    "audit verify follows the chain of hashes from the first entry: each entry's\n"
    "hash covers the entry and the hash of the one before, so an entry changed\n"
    "or removed breaks it. With --newest HASH (a newest hash kept elsewhere,\n"
    "such as in the sales history) the log must reach that entry: a log cut\n"
    "short is found so. It must also reach the newest entry that the sales\n"
    "history (history.sqlite in the data folder) recorded as it archived a\n"
    "report or closing. The chain makes tampering evident, not impossible.\n"
    "\n"
    "Exit status: 0 listed, or the chain holds; 1 the chain breaks (the first\n"
    "entry that does not follow is named) or does not reach the entry recorded\n"
    "elsewhere (named); 2 bad arguments or a log that cannot be read.\n";

// Two forms: one takes an archive, the other checks one. The second form has no --data because
// checking an archive needs no data folder.
const char BackupUsage[] = "vemo [--data DIR] backup [--to FOLDER]\n"
                           "       vemo backup --verify ARCHIVE";

// The archive name, its contents and the pruning of older archives described here are carried out
// by RunBackup. A change there needs this text changed to match.
const char BackupHelp[] =
    "Takes a backup of the station into one dated archive,\n"
    "FOLDER/vemo-backup-YYYYMMDD-HHMMSS-STATION.tar (FOLDER: backups/ in the data\n"
    "folder unless --to names another; STATION: the station's identity, from\n"
    "station.id in the data folder): the article table with its .mdx and sales\n"
    "journal, Default.txt, Ports.txt and the data folder's other files, the\n"
    "configuration data files (*.dat, *.inv) of the folder Default.txt names,\n"
    "the history database (copied through SQLite's online backup) and the\n"
    "audit log. The archive is a plain tar file; MANIFEST.sha256 in it holds\n"
    "the SHA-256 of every other file (sha256sum -c checks an unpacked copy).\n"
    "\n"
    "While vemo serve or the window has the table open, the backup is asked of\n"
    "it: it takes its snapshot between two bookings and writes the archive while\n"
    "it sells on; a FOLDER it cannot reach or write is refused at once. Older\n"
    "archives of this station in FOLDER are then removed, but for the newest of\n"
    "each of the last 7 days, 4 weeks and 12 months; other stations' stay.\n"
    "\n"
    "  --to FOLDER      where the archive goes (made when missing)\n"
    "  --verify ARCHIVE check an archive: every checksum, and every file opened\n"
    "                   as the station would (the table with its journal, the\n"
    "                   data files, the audit log's chain, the history\n"
    "                   database)\n"
    "\n"
    "Exit status: 0 taken (its path on standard output), or the archive checks;\n"
    "1 not taken, or the archive does not check (what is wrong is named); 2 bad\n"
    "arguments.\n";

// One line only. ARCHIVE is a positional word, which RunRestore parses from the words after the
// command name.
const char RestoreUsage[] = "vemo [--data DIR] restore ARCHIVE [--force]";

// The layout under DIR, the refusals and the replaced-YYYYMMDD-HHMMSS folder described here are
// RunRestore's behaviour, so this text follows any change there.
const char RestoreHelp[] =
    "Restores a backup into the data folder (--data DIR; made when missing),\n"
    "after checking it as backup --verify does; nothing is changed when it does\n"
    "not check. The data folder's files go into it, the article table and its\n"
    "companions into DIR/articles/ and the data files into DIR/conf/, and\n"
    "Default.txt is made to name those, so the folder is a station of its own:\n"
    "vemo --data DIR serve sells from the restored table. Refused while a\n"
    "station runs on the folder, and over files changed since the backup was\n"
    "taken unless --force is given. Every file replaced is moved aside into\n"
    "DIR/replaced-YYYYMMDD-HHMMSS/, never deleted. An archive whose audit log\n"
    "does not verify is restored all the same, its log as it is, and flagged.\n"
    "The files restored are listed on standard output, and the restore is\n"
    "noted in the audit log with what it replaced.\n"
    "\n"
    "  --force   replace files that hold data newer than the archive's\n"
    "\n"
    "Exit status: 0 restored, 1 not restored (why is named), 2 bad arguments.\n";

// The bar inside the brackets marks --for and --back as alternatives: one or the other may be
// given, not both.
const char ReleaseUsage[] = "vemo [--data DIR] release N [--for MINUTES | --back]";

// Describes how long a port stays released and when it is taken back. The 10-minute default and
// the 1440-minute limit named here are enforced by the release command's own parsing, not by this
// text.
const char ReleaseHelp[] =
    "Asks the running vemo serve on the data folder to let go of register N's\n"
    "port for a while, so that the maker's own service tool can use it: the\n"
    "register goes off line and its port is left alone. The port is taken back\n"
    "when the time is up, when release N --back asks, or when the port is free\n"
    "again (the tool that took it has closed it); the register then signs on\n"
    "again by itself. Both are noted in the audit log.\n"
    "\n"
    "  --for MINUTES    how long at most (default 10, up to 1440)\n"
    "  --back           take the port back now\n"
    "\n"
    "Exit status: 0 done (what was done on standard output), 1 not done (why is\n"
    "named; with no vemo serve running nobody takes the request), 2 bad\n"
    "arguments.\n";

} // namespace

// This is the single list of folder command names. HelpTexts::UsageLine and HelpTexts::ForCommand
// consult it before asking for these texts. A new folder command needs its name here, a branch in
// FolderCommandUsage and FolderCommandHelp, and one in RunFolderCommand.
bool IsFolderCommand(const std::string& command) {
    return command == "audit" || command == "backup" || command == "restore" ||
           command == "release";
}

// A known name gives its own usage. "" or any other name gives all four usages, joined by a
// newline and 7 spaces, so that under a single "usage: " prefix every "vemo" starts in column 8,
// as audit's own second line already does.
std::string FolderCommandUsage(const std::string& command) {
    if (command == "audit") return AuditUsage;
    if (command == "backup") return BackupUsage;
    if (command == "restore") return RestoreUsage;
    if (command == "release") return ReleaseUsage;
    // The first usage has no indent of its own, because the caller puts "usage: " or the same
    // 7-space indent before the whole result.
    return std::string(AuditUsage) + "\n       " + BackupUsage + "\n       " + RestoreUsage +
           "\n       " + ReleaseUsage;
}

// Each line is two spaces, a name padded to column 19 and a description starting in column 20.
// That matches the lines of HelpTexts::Overview's command list, which inserts these right after
// its web line.
std::string FolderCommandSummary() {
    return "  audit            list the audit log; audit verify checks its chain\n"
           "  backup           take a backup of the station's files, or --verify one\n"
           "  restore ARCHIVE  put a backup's files into the data folder\n"
           "  release N        let go of register N's port for the maker's service tool\n";
}

// There is no branch for audit because it is the fallback, so an unknown name also receives
// audit's help. Callers should check IsFolderCommand first, as HelpTexts::ForCommand does.
std::string FolderCommandHelp(const std::string& command) {
    if (command == "backup") return BackupHelp;
    if (command == "restore") return RestoreHelp;
    if (command == "release") return ReleaseHelp;
    return AuditHelp;
}
