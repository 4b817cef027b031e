#include "articles/ArticleTable.h"
#include "audit/AuditTrail.h"
#include "backup/DailyBackup.h"
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/ListeningLink.h"
#include "cli/PortRelease.h"
#include "cli/ServiceNotify.h"
#include "engine/SaleJob.h"
#include "engine/Station.h"
#include "history/HistoryFeed.h"

#include <array>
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

// A message to standard error with its priority for the journal.
void Tell(CliSession& session, JournalPriority priority, const std::string& text) {
    session.Message(JournalPrefix(2, priority) + "vemo: " + text);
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
        Tell(session, JournalPriority::Notice,
             "no article table named: the registers sell every code as their own PLU");
        return true;
    }
    if (auto error = station.OpenArticles(path, request.journalFile)) {
        Tell(session, JournalPriority::Error, error->Describe());
        return false;
    }
    Tell(session, JournalPriority::Info, "selling from " + path);
    return true;
}

// The station's backups while it serves: asked for by `vemo backup`, which
// cannot copy a table this program holds, and its own when the newest is a
// day old (at start, and then as the days go by). Each is taken as a
// snapshot between two turns of the loop, so between two bookings, and
// written by a worker thread while the loop goes on answering the
// registers; the outcome is told (and answered) from the loop.
class ServeBackups {
  public:
    explicit ServeBackups(CliSession& session) : session_(session) {}

    // On stop: a backup under way is given up (its ".part" removed), and
    // its asker told.
    void Stop() {
        worker_.Cancel();
        if (std::optional<BackupOutcome> outcome = worker_.Wait()) Finished(*outcome);
    }

    void Turn() {
        if (std::optional<BackupOutcome> finished = worker_.TakeFinished()) Finished(*finished);
        if (worker_.Busy()) return;
        const auto now = StationLoop::Clock::now();
        if (now < nextLook_) return;
        nextLook_ = now + std::chrono::seconds(1);
        if (const auto folder = BackupHandover::Claim(session_.DataFolder())) {
            answering_ = true;
            daily_ = false;
            if (auto failed =
                    worker_.Start(Plan(), *folder, TableHold::HeldHere, std::time(nullptr)))
                Finished(*failed);
            return;
        }
        if (now < nextDaily_) return;
        nextDaily_ = now + std::chrono::minutes(1);
        const std::string folder = DefaultBackupFolder(session_.station().DataDir());
        auto why = DailyBackupDue(folder, std::time(nullptr));
        if (!why) return;
        why_ = std::move(*why);
        daily_ = true;
        answering_ = false;
        if (auto failed = worker_.Start(Plan(), folder, TableHold::HeldHere, std::time(nullptr)))
            Finished(*failed);
    }

  private:
    BackupPlan Plan() const {
        return PlanBackupOf(session_.station().DataDir(), session_.station().Articles());
    }

    void Finished(const BackupOutcome& outcome) {
        if (answering_) BackupHandover::Answer(session_.DataFolder(), outcome);
        answering_ = false;
        const std::string why = daily_ ? " (" + why_ + ")" : "";
        if (outcome.Error) {
            Tell(session_, JournalPriority::Error,
                 "backup not taken: " + outcome.Error->Describe());
            // A folder that cannot be written is told once a day, not once
            // a minute.
            if (daily_) nextDaily_ = StationLoop::Clock::now() + std::chrono::hours(24);
        } else {
            Tell(session_, JournalPriority::Info, "backup taken: " + outcome.ArchivePath + why);
        }
        daily_ = false;
    }

    CliSession& session_;
    BackupWorker worker_;
    bool answering_ = false; // the backup under way answers a request
    bool daily_ = false;     // the backup under way is the station's own
    std::string why_;
    StationLoop::Clock::time_point nextLook_{};
    StationLoop::Clock::time_point nextDaily_{};
};

// A booking is news (info); what the table says is a write that failed or
// a repair (error): someone should look. Whether a booking was printed.
bool PrintBookings(CliSession& session) {
    Station& station = session.station();
    bool printed = false;
    for (const BookedSale& sale : station.TakeBookedSales()) {
        session.Result(JournalPrefix(1, JournalPriority::Info) + BookingLine(sale));
        printed = true;
    }
    for (const std::string& notice : station.TakeArticleNotices())
        Tell(session, JournalPriority::Error, notice);
    session.TellAuditProblems();
    return printed;
}

// The bookings into the data folder's sales history, once they are on disk.
void FeedHistory(CliSession& session, HistoryFeed& feed) {
    Station& station = session.station();
    if (const ArticleTable* table = station.Articles())
        feed.Take(*table, station.image().Model.AmountDecimals);
}

// Registers coming on and going off line, told once each time; one going off
// line is a warning (unplugged, switched off, or its cable).
class OnlineWatch {
  public:
    void Turn(CliSession& session) {
        for (int ecr = 1; ecr <= EcrCount; ++ecr) {
            const bool online = session.station().Online(ecr);
            const auto at = static_cast<std::size_t>(ecr);
            if (online == online_[at]) continue;
            online_[at] = online;
            if (online)
                Tell(session, JournalPriority::Info,
                     "register " + std::to_string(ecr) + " on line");
            else
                Tell(session, JournalPriority::Warning,
                     "register " + std::to_string(ecr) + " off line");
        }
    }

  private:
    std::array<bool, EcrCount + 1> online_{};
};

// Why a register's port did not open, told in the service's log when it
// fails and again when the reason changes, and its opening once it opens.
class PortWatch {
  public:
    void Turn(CliSession& session) {
        for (int ecr = 1; ecr <= EcrCount; ++ecr) {
            const auto at = static_cast<std::size_t>(ecr);
            const std::string& name = session.station().ports().portNames[at];
            if (PortsConfig::PortToOpen(name).empty()) continue;
            if (!session.link().OpenFailed(ecr)) {
                if (!said_[at].empty())
                    Tell(session, JournalPriority::Info,
                         "register " + std::to_string(ecr) + ": port " + name + " open");
                said_[at].clear();
                continue;
            }
            const std::string why = Why(session, name);
            if (why == said_[at]) continue;
            said_[at] = why;
            Tell(session, JournalPriority::Warning,
                 "register " + std::to_string(ecr) + ": port did not open: " + why +
                     " (tried again)");
        }
    }
    static std::string Why(CliSession& session, const std::string& name) {
        std::string why = session.link().OpenProblem(name);
        why.erase(0, why.find_first_not_of(' '));
        return why.empty() ? name + ": in use, or the register's line is not ready" : why;
    }

  private:
    std::array<std::string, EcrCount + 1> said_{};
};

// "selling from shop.dbf; ports 1, 2 open, 3 not (tried again every 2 s)"
std::string ReadyStatus(CliSession& session) {
    std::string open, closed, why;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        const std::string& name =
            session.station().ports().portNames[static_cast<std::size_t>(ecr)];
        if (PortsConfig::PortToOpen(name).empty()) continue;
        const bool failed = session.link().OpenFailed(ecr);
        std::string& list = failed ? closed : open;
        list += (list.empty() ? "" : ", ") + std::to_string(ecr);
        if (failed) why += "; " + PortWatch::Why(session, name);
    }
    const ArticleTable* table = session.station().Articles();
    std::string status = table ? "selling from " + table->Path() : "no article table";
    if (!open.empty()) status += "; ports " + open + " open";
    if (!closed.empty()) status += "; ports " + closed + " not open (tried again)" + why;
    if (table && !table->PendingSales().empty())
        status += "; " + std::to_string(table->PendingSales().size()) +
                  " sales not booked yet: the disk refuses them";
    return status;
}

} // namespace

int RunServe(CliSession& session, const CliRequest& request) {
    Station& station = session.station();
    if (!AnyPort(station)) {
        Tell(session, JournalPriority::Error, session.PortsFile() + ": no register has a port");
        return ExitCode::Usage;
    }
    if (!OpenTable(session, request)) return ExitCode::Usage;
    // A reader holding the audit log locked (a shared lock may stay for as
    // long as it likes) must not stop the sales: entries wait in order.
    if (AuditTrail* trail = Audit::Current()) trail->WaitForLock(false);
    // Who ran the station when, and on which files when told otherwise
    // than "Default.txt" says.
    std::string started = "started";
    if (!request.articlesFile.empty()) started += "; --articles " + request.articlesFile;
    if (!request.journalFile.empty()) started += "; --journal " + request.journalFile;
    Audit::Record(AuditAction::Serve, "", started);
    HistoryFeed history(station.DataDir() + "history.sqlite",
                        [&session](const std::string& text) { session.Message("vemo: " + text); });
    PrintBookings(session);
    FeedHistory(session, history);
    // Ready: the ports have been opened (one that failed is tried again
    // while the station runs, so it does not hold the service back) and the
    // table is open.
    ServiceNotify service;
    std::string status = ReadyStatus(session);
    service.Ready(status);
    ServeBackups backups(session);
    OnlineWatch online;
    PortWatch portWatch;
    portWatch.Turn(session);
    PortReleases releases(
        session.DataFolder(), session.link(), station, [&](bool warning, const std::string& text) {
            Tell(session, warning ? JournalPriority::Warning : JournalPriority::Info, text);
        });
    auto nextSecond = StationLoop::Clock::now();
    // Until SIGINT or SIGTERM: each booking is on disk before its line.
    session.loop().RunUntil(
        [&] {
            if (PrintBookings(session)) FeedHistory(session, history);
            online.Turn(session);
            backups.Turn();
            if (const auto now = StationLoop::Clock::now(); now >= nextSecond) {
                nextSecond = now + std::chrono::seconds(1);
                releases.Turn(now);
                portWatch.Turn(session);
                // A history that failed is tried again, catching up.
                if (history.Behind()) FeedHistory(session, history);
                // The status line follows the station: a port that opened
                // since, sales waiting for the disk.
                if (std::string current = ReadyStatus(session); current != status) {
                    status = std::move(current);
                    service.Status(status);
                }
            }
            service.FeedWatchdog();
            return false;
        },
        StationLoop::Clock::time_point::max());
    service.Stopping();
    // A backup under way is given up (its part removed): a stop must not
    // wait for an archive of the whole history.
    backups.Stop();
    // A sale answered and not yet booked is booked as the table closes; the
    // journal notes the clean close, so the next opening has nothing to
    // check.
    station.CloseArticles();
    PrintBookings(session);
    Audit::Record(AuditAction::Serve, "", "stopped");
    return ExitCode::Success;
}
