/*
 * Builds the chain's overview on a chain's server: one table row per shop and four figure columns.
 * The columns are today's bookings, the same weekday's bookings a week back, yesterday's net
 * closing totals and the last seven days' net closing totals. PerShop runs one history query per
 * column and sums the named figure per shop. ChainPage gathers the four maps and takes the union
 * of their shop names as rows. It prints a dash where a shop has no figure in a column and adds
 * each column into a footer total.
 */
#include "web/HtmlText.h"
#include "web/Money.h"
#include "web/WebHistory.h"
#include "web/WebPages.h"
#include "web/WebParams.h"

#include <map>

namespace {

// Each shop's figure of one question: the main amount of its rows summed.
std::variant<std::map<std::string, Money>, std::string>
PerShop(const PageContext& context, HistoryKind kind, const std::string& from,
        const std::string& to, const char* figure) {
    // One query per call; a query error comes back as the string alternative and no sum is made.
    HistoryQuery query;
    query.Kind = kind;
    query.From = from;
    query.To = to;
    auto answer = context.History.Query(query);
    if (auto* error = std::get_if<std::string>(&answer)) return *error;
    const HistoryTable& table = std::get<HistoryTable>(answer);
    // ColumnOf gives a negative index for a column the table lacks; then the loop below stops at
    // once and an empty map comes back.
    const int station = ColumnOf(table, "station"), amount = ColumnOf(table, figure);
    std::map<std::string, Money> shops;
    for (const auto& row : table.Rows) {
        if (station < 0 || amount < 0) break;
        const std::string shop = row[static_cast<std::size_t>(station)].value_or("");
        // A row whose figure is not an amount still enters its shop with an empty Money, so the
        // table shows that sum in the column instead of a dash.
        if (auto money = Money::Parse(row[static_cast<std::size_t>(amount)].value_or("")))
            shops[shop] += *money;
        else
            shops[shop];
    }
    return shops;
}

} // namespace

WebResponse ChainPage(const PageContext& context) {
    if (!context.History.OnServer())
        return ErrorPage(404, "Chain",
                         "This station shows its own history; the chain's page needs a chain's "
                         "server (vemo web --db postgresql://...).");
    if (auto refused = RefuseOtherParams(context, {})) return *refused;
    const std::string today = context.Today();
    // Seven days back is the same weekday; the last column runs from that day to yesterday, so
    // with today the 15th it covers the 8th to the 14th, seven closing days.
    const std::string lastWeek = WebParams::DayAfter(today, -7);
    const std::string yesterday = WebParams::DayAfter(today, -1);
    struct Column {
        const char* Heading;
        HistoryKind Kind;
        std::string From, To;
        const char* Figure;
    };
    const Column columns[] = {
        {"Today so far", HistoryKind::Bookings, today, today, "amount"},
        {"Same day last week", HistoryKind::Bookings, lastWeek, lastWeek, "amount"},
        {"Yesterday's closings (net)", HistoryKind::Totals, yesterday, yesterday, "net"},
        {"Last 7 days' closings (net)", HistoryKind::Totals, WebParams::DayAfter(today, -7),
         yesterday, "net"},
    };
    std::vector<std::map<std::string, Money>> figures;
    // Used as a sorted set: the union of every column's shops, in name order, gives the rows.
    std::map<std::string, bool> shops;
    // Any column whose query fails turns the whole page into a 503 rather than a partial table.
    for (const Column& column : columns) {
        auto read = PerShop(context, column.Kind, column.From, column.To, column.Figure);
        if (auto* error = std::get_if<std::string>(&read))
            return ErrorPage(503, "Chain", *error, true, true);
        figures.push_back(std::move(std::get<std::map<std::string, Money>>(read)));
        for (const auto& [shop, money] : figures.back())
            shops[shop] = true;
    }
    std::string body = "<p class=\"subtitle\">" + Html::Escape(today) + "</p>";
    if (shops.empty()) {
        body += "<p>No shop has sold or closed in the last week.</p>";
        return HtmlPage(context, "Chain", "chain", body);
    }
    body += "<div class=\"scroll\"><table><thead><tr><th>Shop</th>";
    for (const Column& column : columns)
        body += std::string("<th class=\"number\">") + column.Heading + "</th>";
    body += "<th>Pages</th></tr></thead><tbody>";
    // Each total starts as Money{0, 0}; every += widens it to the decimals of the figures added.
    std::vector<Money> totals(figures.size());
    for (const auto& [shop, known] : shops) {
        body += "<tr><td>" + Html::Escape(shop) + "</td>";
        for (std::size_t i = 0; i < figures.size(); ++i) {
            const auto found = figures[i].find(shop);
            body += "<td class=\"number\">" +
                    (found == figures[i].end() ? std::string("-") : found->second.Text()) + "</td>";
            if (found != figures[i].end()) totals[i] += found->second;
        }
        // UrlPart leaves only letters, digits and -_.~ in the shop's name, so the links need no
        // further escaping inside their double-quoted attributes.
        const std::string station = "?station=" + Html::UrlPart(shop);
        body += "<td><a href=\"/today" + station + "\">today</a> <a href=\"/closings" + station +
                "\">closings</a> <a href=\"/articles" + station + "\">articles</a></td></tr>";
    }
    body += "</tbody><tfoot><tr><th>All shops</th>";
    for (const Money& total : totals)
        body += "<td class=\"number\">" + total.Text() + "</td>";
    body += "<td></td></tr></tfoot></table></div>";
    return HtmlPage(context, "Chain", "chain", body);
}
