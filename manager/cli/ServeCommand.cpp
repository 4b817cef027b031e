#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/HistoryFeed.h"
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

// Whether a booking was printed.
bool PrintBookings(CliSession& session) {
    Station& station = session.station();
    bool printed = false;
    for (const BookedSale& sale : station.TakeBookedSales()) {
        session.Result(BookingLine(sale));
        printed = true;
    }
    for (const std::string& notice : station.TakeArticleNotices())
        session.Message("vemo: " + notice);
    return printed;
}

// The bookings into the data folder's sales history, once they are on disk.
void FeedHistory(CliSession& session, HistoryFeed& feed) {
    Station& station = session.station();
    if (const ArticleTable* table = station.Articles())
        feed.Take(*table, station.image().Model.AmountDecimals);
}

} // namespace

int RunServe(CliSession& session, const CliRequest& request) {
    Station& station = session.station();
    if (!AnyPort(station)) {
        session.Message("vemo: " + session.PortsFile() + ": no register has a port");
        return ExitCode::Usage;
    }
    if (!OpenTable(session, request)) return ExitCode::Usage;
    HistoryFeed history(station.DataDir() + "history.sqlite",
                        [&session](const std::string& text) { session.Message("vemo: " + text); });
    PrintBookings(session);
    FeedHistory(session, history);
    // Until SIGINT or SIGTERM: each booking is on disk before its line.
    session.loop().RunUntil(
        [&] {
            if (PrintBookings(session)) FeedHistory(session, history);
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
