#pragma once

#include <QString>

#include <optional>
#include <string>

// The registers, the data files and the captions speak 8-bit Windows-1252;
// the windows speak QString. These are the only two crossings.
QString FromStation(const std::string& text);
std::string ToStation(const QString& text);
// Text typed into an editing form, when every character has a place in the
// registers' 8-bit set; nothing when one would come out as something else.
std::optional<std::string> ToStationExact(const QString& text);
