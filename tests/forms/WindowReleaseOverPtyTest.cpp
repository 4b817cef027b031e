// File > Release Port in the window, over the real link library and an
// emulated register on a pseudo-terminal: the port is let go of (another
// program can lock it, as the maker's service tool would), taken back once
// the tool has closed it or when chosen again, and the register signs on
// again; each step is noted in the audit log.
#include "ScriptedOperator.h"
#include "TEcrSel.h"
#include "TForm1.h"
#include "TPortsForm.h"
#include "TempFolder.h"

#include "VemoInterf.h"
#include "audit/AuditTrail.h"
#include "engine/ReleasableLink.h"
#include "engine/ReleasedPorts.h"
#include "engine/Station.h"
#include "engine/SystemClock.h"
#include "engine/VemoInterfLink.h"
#include "sim/RegisterEmulator.h"
#include "sim/SampleShop.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool PumpUntil(const std::function<bool()>& condition, int deadlineMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > deadlineMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

// The port opened and locked as a service tool that locks it would; -1 while
// the station holds it.
int TakePort(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The service tool as a program of its own (the station does not count its
// own process's openers): it holds the port locked until Close.
class ServiceTool {
  public:
    explicit ServiceTool(const std::string& port) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const char took = TakePort(port) >= 0 ? '1' : '0';
            if (::write(ready[1], &took, 1) != 1) ::_exit(1);
            char ignored;
            while (::read(release[0], &ignored, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char took = '0';
        held_ = ::read(ready[0], &took, 1) == 1 && took == '1';
        ::close(ready[0]);
    }
    ~ServiceTool() { Close(); }
    bool Held() const { return held_; }
    void Close() {
        if (pid_ <= 0) return;
        ::close(release_);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

  private:
    pid_t pid_ = 0;
    int release_ = -1;
    bool held_ = false;
};

TEST(WindowReleaseOverPty, ThePortIsLetGoOfAndTakenBack) {
    TempFolder folder;
    std::filesystem::copy_file(VEMO_SHIPPED_CHARACTER_TABLE, folder.File("ecrprog.chr"));
    vemo::sim::RegisterEmulator emulator({{vemo::sim::SampleShop::registerMemory(1), true}});
    ASSERT_TRUE(emulator.writePortsFile(folder.Dir()));
    const std::string port = emulator.slavePath(1);

    AuditTrail audit(folder.Dir(), "window");
    Audit::Install(&audit);
    ScriptedOperator ui;
    VemoInterfLink windowLink;
    ReleasableLink link(windowLink);
    SystemClock clock;
    {
        Station station(folder.Dir(), folder.Dir(), ui, link, clock);
        TForm1 form1(station);
        TPortsForm portsForm(station);
        TEcrSel ecrSel(station, &form1);
        form1.SetForms(&portsForm, &ecrSel);
        form1.UsePortReleases(link);
        form1.show();
        ASSERT_TRUE(PumpUntil([&] { return station.Online(1); }, 15000));
        ASSERT_EQ(TakePort(port), -1) << "the station holds its port";

        QAction* item = form1.Action("ReleaseEcr1");
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isVisible());
        EXPECT_EQ(item->text().toStdString(), "Register 1: " + port);
        EXPECT_FALSE(form1.Action("ReleaseEcr2")->isVisible()) << "register 2 has no port";

        // Let go of, then taken back once the tool has closed the port.
        item->trigger();
        EXPECT_TRUE(link.Released(1));
        EXPECT_TRUE(item->isChecked());
        ASSERT_TRUE(PumpUntil([&] { return !station.Online(1); }, 5000));
        ServiceTool tool(port);
        ASSERT_TRUE(tool.Held()) << "the port is free for the service tool";
        PumpFor(2500); // the station's retries leave it alone; the tool is seen
        EXPECT_TRUE(link.Released(1));
        tool.Close();
        ASSERT_TRUE(PumpUntil([&] { return !link.Released(1) && station.Online(1); }, 15000));
        EXPECT_FALSE(item->isChecked());
        EXPECT_EQ(TakePort(port), -1) << "the station holds its port again";

        // Let go of, and taken back when chosen again.
        item->trigger();
        ASSERT_TRUE(PumpUntil([&] { return !station.Online(1); }, 5000));
        item->trigger();
        EXPECT_FALSE(link.Released(1));
        ASSERT_TRUE(PumpUntil([&] { return station.Online(1); }, 15000));
        EXPECT_EQ(TakePort(port), -1);

        ui.answers = {true};
        form1.close();
    }
    Audit::Install(nullptr);
    EcrClose(0);

    const std::string log = folder.Read(AuditLog::FileName);
    const std::string released = "port " + port + " of register 1 let go of for " +
                                 std::to_string(ReleasedPorts::DefaultMinutes) + " min";
    const std::size_t first = log.find(released);
    ASSERT_NE(first, std::string::npos) << log;
    const std::size_t free = log.find("taken back (the port is free again)", first);
    ASSERT_NE(free, std::string::npos) << log;
    const std::size_t second = log.find(released, free);
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_NE(log.find("taken back (on request)", second), std::string::npos) << log;
    EXPECT_NE(log.find("\"program\":\"window\""), std::string::npos) << log;
}

} // namespace
