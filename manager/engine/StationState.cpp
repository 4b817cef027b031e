/*
 * Finds files in the data or program folder and keeps the failed and on-line register flags with
 * what they feed: the "Fail on" monitor line and the on-line revision.
 */
#include "engine/StationState.h"

#include "common/CaptionIndex.h"
#include "common/WholeFile.h"
#include "image/EcrListText.h"

std::string StationState::ShippedFile(const std::string& name) const {
    const std::string own = DataFile(name);
    if (FileExists(own) || programDir == dataDir) return own;
    const std::string installed = programDir + name;
    return FileExists(installed) ? installed : own;
}

void StationState::MarkFailed(int ecr) {
    failedEcr[ecr] = true;
    monitor.SetLine(MonitorLine::FailOn,
                    captions.Caption(CaptionIndex::FailOn) + " " +
                        EcrListText(captions.Caption(CaptionIndex::EcrList), failedEcr));
}

void StationState::SetOnline(int ecr, bool online) {
    // An unchanged flag leaves the revision alone, so nothing is repainted.
    if (onlineEcr[ecr] == online) return;
    onlineEcr[ecr] = online;
    ++onlineRevision;
}
