#pragma once

#include "common/StationClock.h"
#include "image/EcrFlags.h"

#include <string>

class CaptionTable;
struct EcrConfigImage;

// What a report is made from: the image with the counters the read added up,
// the captions of the moment, the registers read with the names they gave,
// and the clock that dates the report.
struct ReportSources {
    const EcrConfigImage& Image;
    const CaptionTable& Captions;
    const EcrFlags& Registers;
    const OneBasedArray<std::string, EcrCount>& EcrNames;
    const StationClock& Clock;
};
