#include "articles/ArticleTable.h"
#include "backup/StationBackup.h"
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "engine/SaleJob.h"
#include "engine/Station.h"

#include <charconv>
#include <limits>

namespace {

// The shortest text that reads back as the same quantity: "3", "1.5".
std::string QuantityText(double quantity) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, quantity);
    return std::string(text, written.ptr);
}

// "sale<TAB>3<TAB>12345<TAB>1.5<TAB>225": what, register, code, quantity,
// amount; tabs, as for status, so that a script can cut the columns.
std::string BookingLine(const BookedSale& sale) {
    const SaleBooking& booking = sale.booking;
    return std::string(booking.Void ? "void" : "sale") + "\t" + std::to_string(sale.ecr) + "\t" +
           booking.Code + "\t" + QuantityText(booking.Quantity) + "\t" +
           std::to_string(booking.Amount);
}

bool AnyPort(Station& station) {
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        if (!PortsConfig::PortToOpen(station.ports().portNames[static_cast<std::size_t>(ecr)])
                 .empty())
            return true;
    return false;
}

// The table of --articles, or else the one "Default.txt" names. False when
// one was named and did not open.
bool OpenTable(CliSession& session, const CliRequest& request) {
    Station& station = session.station();
    const std::string path =
        request.articlesFile.empty() ? station.defaults().ArticleTablePath() : request.articlesFile;
    if (path.empty()) {
        session.Message("vemo: no article table named: the registers sell every code as their "
                        "own PLU");
        return true;
    }
    if (auto error = station.OpenArticles(path, request.journalFile)) {
        session.Message("vemo: " + error->Describe());
        return false;
    }
    session.Message("vemo: selling from " + path);
    return true;
}

// The station's backups while it serves: asked for by `vemo backup`, which
// cannot copy a table this program holds, and its own once a day. Both run
// between two turns of the loop, so between two bookings.
class ServeBackups {
  public:
    explicit ServeBackups(CliSession& session)
        : session_(session), daily_(session.DataFolder(), [] { return std::time(nullptr); }) {
        daily_.LookAtFolder();
    }

    void Turn() {
        const auto now = StationLoop::Clock::now();
        if (now < nextLook_) return;
        nextLook_ = now + std::chrono::seconds(1);
        BackupHandover::Serve(session_.DataFolder(),
                              [this](const std::string& folder) { return Take(folder); });
        if (daily_.Due()) {
            // Taken or not, the next try is a day away: a folder that cannot
            // be written is told once a day, not once a second.
            daily_.Taken();
            Take(DefaultBackupFolder(session_.DataFolder()));
        }
    }

  private:
    BackupOutcome Take(const std::string& folder) {
        BackupPlan plan = PlanBackup(session_.DataFolder());
        if (const ArticleTable* table = session_.station().Articles()) {
            plan.TablePath = table->Path();
            plan.JournalPath = table->Journal().Path();
        }
        BackupOutcome outcome = TakeBackup(plan, folder, TableHold::HeldHere, std::time(nullptr));
        if (outcome.Error)
            session_.Message("vemo: backup not taken: " + outcome.Error->Describe());
        else
            session_.Message("vemo: backup taken: " + outcome.ArchivePath);
        return outcome;
    }

    CliSession& session_;
    DailyBackup daily_;
    StationLoop::Clock::time_point nextLook_{};
};

void PrintBookings(CliSession& session) {
    Station& station = session.station();
    for (const BookedSale& sale : station.TakeBookedSales())
        session.Result(BookingLine(sale));
    for (const std::string& notice : station.TakeArticleNotices())
        session.Message("vemo: " + notice);
    session.TellAuditProblems();
}

} // namespace

int RunServe(CliSession& session, const CliRequest& request) {
    Station& station = session.station();
    if (!AnyPort(station)) {
        session.Message("vemo: " + session.PortsFile() + ": no register has a port");
        return ExitCode::Usage;
    }
    if (!OpenTable(session, request)) return ExitCode::Usage;
    PrintBookings(session);
    ServeBackups backups(session);
    // Until SIGINT or SIGTERM: each booking is on disk before its line.
    session.loop().RunUntil(
        [&] {
            PrintBookings(session);
            backups.Turn();
            return false;
        },
        StationLoop::Clock::time_point::max());
    // A sale answered and not yet booked is booked as the table closes; the
    // journal notes the clean close, so the next opening has nothing to
    // check.
    station.CloseArticles();
    PrintBookings(session);
    return ExitCode::Success;
}
