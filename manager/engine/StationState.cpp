#include "engine/StationState.h"

#include "common/WholeFile.h"

std::string StationState::ShippedFile(const std::string& name) const {
    const std::string own = DataFile(name);
    if (FileExists(own) || programDir == dataDir) return own;
    const std::string installed = programDir + name;
    return FileExists(installed) ? installed : own;
}

void StationState::SetOnline(int ecr, bool online) {
    if (onlineEcr[ecr] == online) return;
    onlineEcr[ecr] = online;
    ++onlineRevision;
}
