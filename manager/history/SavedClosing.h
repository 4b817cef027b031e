#pragma once

#include "history/HistorySource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A closing as its report was saved: what `vemo history closing` prints and
// the owner's pages show.
struct SavedClosing {
    // The report's text, byte for byte as it was read.
    std::string Text;
    // When the report was read.
    std::string Stamp;
    // The registers the saved report also shows that this zero did not
    // close ("2, 3"): their figures belong to a later closing of theirs.
    std::string Unclosed;
    // The times of the other reports given the same number (a station
    // restored without the server's numbers), newest first.
    std::vector<std::string> OtherStamps;
};

// Closing `closing` of register `ecr`; nothing when there is none. On a
// server, `station` names the station by its label or identity and must be
// given.
std::variant<std::optional<SavedClosing>, std::string>
FindSavedClosing(HistorySource& source, int ecr, int64_t closing, const std::string& station = {});
