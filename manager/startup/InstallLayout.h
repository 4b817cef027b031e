#pragma once

#include <string>

// Where the running program is, and where the files that ship with it are.
// Installed, the programs sit in PREFIX/bin and the shipped files in
// PREFIX/share/vemo; a build tree or a portable copy keeps the shipped files
// beside the programs. No folder is compiled in, so any prefix works and a
// package can be unpacked anywhere.

// The folder of the running program file, with a trailing '/'. argv0 is the
// fall-back for a system without /proc.
std::string ProgramFolder(const char* argv0);

// Whether a program in programDir is an installed one: its shipped files are
// in ../share/vemo.
bool IsInstalledProgram(const std::string& programDir);

// The folder of the shipped files for a program in programDir, with a
// trailing '/'.
std::string ShippedFolder(const std::string& programDir);
