// VemoMngr: the station's window program.
#include "QtOperator.h"
#include "StationText.h"
#include "TEcrSel.h"
#include "TForm1.h"
#include "TPortsForm.h"
#include "WindowLink.h"
#include "audit/AuditTrail.h"
#include "engine/ReleasableLink.h"
#include "engine/Station.h"
#include "engine/SystemClock.h"
#include "engine/VemoInterfLink.h"
#include "history/HistoryArchive.h"
#include "startup/DataFolder.h"
#include "startup/InstallLayout.h"

#include "VemoVersion.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
    "usage: VemoMngr [--data DIR] [--capture FILE]\n"
    "  --data DIR      keep Ports.txt, Default.txt, Captions.txt and the other files\n"
    "                  of the station in DIR (default: the program's folder when it\n"
    "                  is writable and not installed, otherwise $XDG_DATA_HOME/vemo)\n"
    "  --capture FILE  record every byte to and from the registers in FILE, for\n"
    "                  support (ecrsim --replay FILE plays it back)\n"
    "  --version       the version of the station\n";

} // namespace

int main(int argc, char** argv) {
    std::string requested;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            requested = argv[++i];
        else if (std::strncmp(argv[i], "--data=", 7) == 0)
            requested = argv[i] + 7;
        // The link library starts its capture when it opens the first port.
        else if (std::strcmp(argv[i], "--capture") == 0 && i + 1 < argc)
            ::setenv("VEMO_CAPTURE", argv[++i], 1);
        else if (std::strncmp(argv[i], "--capture=", 10) == 0)
            ::setenv("VEMO_CAPTURE", argv[i] + 10, 1);
        else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("VemoMngr %s\n", VemoVersion);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("Vemo Cash");
    QApplication::setApplicationVersion(VemoVersion);
    // The window system adds the display name to every window's title, so
    // the version shows beside the station's own caption.
    QApplication::setApplicationDisplayName(QString("Vemo Cash ") + VemoVersion);

    DataFolders folders = ResolveDataFolders(ProgramFolder(argv[0]), requested);
    if (!folders.error.empty()) {
        std::fprintf(stderr, "VemoMngr: %s\n", folders.error.c_str());
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(),
                              FromStation(folders.error));
        return 1;
    }

    // The operator's changes in the window go to the data folder's audit log.
    AuditTrail audit(folders.data, "window");
    // A reader holding the log locked never holds up the window's loop.
    audit.WaitForLock(false);
    Audit::Install(&audit);
    QtOperator ui;
    WindowLink windowLink;
    // Its ports can be let go of for the maker's service tool (File > Release Port).
    ReleasableLink link(windowLink);
    SystemClock clock;
    Station station(folders.data, folders.shipped, ui, link, clock);
    // Every report made goes into the sales history, and no register is
    // zeroed before its closing is in it.
    HistoryArchive archive(folders.data + "history.sqlite", AuditTrail::HostName(),
                           [&ui](const std::string& text) { ui.ShowInfo(text); });
    station.SetArchive(&archive);

    // The main window first: its creation starts the station.
    TForm1 form1(station);
    ui.SetParent(&form1);
    form1.UsePortReleases(link);
    // Before the station's first turn, so between two bookings.
    form1.BackupAtStart();
    TPortsForm portsForm(station);
    TEcrSel ecrSel(station, &form1);
    form1.SetForms(&portsForm, &ecrSel);
    ui.SetBeforeBox([&form1] { form1.Refresh(); });
    form1.show();
    return app.exec();
}
