#pragma once

#include <QString>

#include <string>

// The registers, the data files and the captions speak 8-bit Windows-1252;
// the windows speak QString. These are the only two crossings.
QString FromStation(const std::string& text);
std::string ToStation(const QString& text);
