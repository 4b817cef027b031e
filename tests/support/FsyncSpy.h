#pragma once

#include <functional>
#include <string>
#include <vector>

// Every fsync the code under test makes, seen on its way to the system. A
// folder's sync happens deep inside the writers; only the real call shows
// whether it came, and when. FsyncSpy.cpp goes into the test program's own
// sources (not a library), so that its fsync is the one the station's code
// is linked to; every call is passed on to the C library unless a test asks
// for a failure.
namespace FsyncSpy {

struct Call {
    std::string path; // what the descriptor names
    bool folder = false;
};

// The calls since the last Reset.
std::vector<Call> Calls();
// The folders synced since the last Reset, without their trailing separator.
std::vector<std::string> FoldersSynced();
// From now on a folder's sync fails with this errno (0: they all go through).
void FailFolders(int error);
// Called before each call goes through.
void OnCall(std::function<void(const Call&)> look);
// Forgets the calls, the failure and the look.
void Reset();

} // namespace FsyncSpy
