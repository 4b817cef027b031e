#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

namespace {

constexpr int kMargin = 10;
// Room for the title bar a window manager puts above the window.
constexpr int kTitleBar = 30;
constexpr QSize kLargest(1440, 960);

QSettings Settings(const QString& dataDir) {
    return QSettings(dataDir + FileName, QSettings::IniFormat);
}

} // namespace

QRect Fitting(const QRect& available) {
    const int width = std::min(available.width() - 2 * kMargin, kLargest.width());
    const int height = std::min(available.height() - 2 * kMargin - kTitleBar, kLargest.height());
    return {available.left() + kMargin, available.top() + kMargin, std::max(width, 0),
            std::max(height, 0)};
}

void Restore(QWidget& window, const QString& dataDir) {
    const QByteArray kept = Settings(dataDir).value("MainWindow/geometry").toByteArray();
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // A kept place that no longer lies on the screen (a smaller one now) is
    // given up rather than opening the window half off it.
    if (!kept.isEmpty() && window.restoreGeometry(kept) &&
        available.contains(window.geometry().topLeft()))
        return;
    window.setGeometry(Fitting(available));
}

void Keep(const QWidget& window, const QString& dataDir) {
    QSettings settings = Settings(dataDir);
    settings.setValue("MainWindow/geometry", window.saveGeometry());
}

} // namespace WindowPlacement
