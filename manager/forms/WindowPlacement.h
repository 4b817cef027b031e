#pragma once

#include <QRect>
#include <QString>

class QWidget;

// Where the main window opens. The place and size the operator left it at
// are kept in "Window.ini" in the station's data folder (the station's own
// files stay in the formats the registers' software knows); the first time,
// and when the screen has changed so that the kept place is off it, the
// window takes most of the screen.
namespace WindowPlacement {

inline constexpr char FileName[] = "Window.ini";

// Most of `available`, 10 pixels in from its top left corner, no larger
// than a comfortable 1440 x 960 on a big monitor.
QRect Fitting(const QRect& available);

// The window to its kept place, or to Fitting on its screen.
void Restore(QWidget& window, const QString& dataDir);
void Keep(const QWidget& window, const QString& dataDir);

} // namespace WindowPlacement
