#pragma once

#include <QFont>

#include <string>

// The fixed-pitch font of the receipt lists and the report memo, named by
// the start-up defaults.
QFont ReceiptFont(const std::string& name);
