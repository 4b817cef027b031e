#pragma once

#include <string>

// The folders the station works in. Everything it reads and writes at run
// time ("Ports.txt", "Default.txt", "Captions.txt", "Scontrino.txt",
// "ecrprog.chr", "ecrprog.mem", "prog1.out") lives in one data folder; the
// files that ship with the program are used when the data folder has no copy
// of its own.
struct DataFolders {
    std::string data;    // with a trailing '/'
    std::string shipped; // the shipped files' folder (see InstallLayout.h), with a trailing '/'
    std::string error;   // why no data folder could be had; empty when fine
};

// programDir: the running program's folder. requested: the folder named on
// the command line (--data DIR), or empty. Without one, the program's folder
// is used when it is writable and not an installed one (a portable copy, the
// build tree), otherwise $XDG_DATA_HOME/vemo (~/.local/share/vemo), created
// on first start.
DataFolders ResolveDataFolders(const std::string& programDir, const std::string& requested);

// The path of a file of the data folder, falling back to the shipped copy for
// files the operator has not made their own.
std::string DataFileOrShipped(const DataFolders& folders, const std::string& name);
