/*
 * Shared pieces for the owner's pages: the local day and hour of the request's moment, the error
 * page and page frame, the checks a page runs on its parameters, and the rendering of a history
 * answer as an HTML table. Each check returns an error page for the caller to answer with as is,
 * or nothing when the request may go on. The formatting helpers shorten stamps and quantities for
 * display.
 */
#include "web/WebPages.h"

#include "web/HtmlText.h"
#include "web/WebHistory.h"
#include "web/WebParams.h"

#include <algorithm>
#include <set>

// Now is read in the process's local time zone, so the day turns at local midnight. The 16 bytes
// hold YYYY-MM-DD and its terminator.
std::string PageContext::Today() const {
    std::tm local{};
    localtime_r(&Now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

int PageContext::Hour() const {
    std::tm local{};
    localtime_r(&Now, &local);
    return local.tm_hour;
}

// The message is escaped, and the link depends on loggedIn: back to today for a logged-in owner,
// to the login page otherwise.
WebResponse ErrorPage(int status, const std::string& title, const std::string& message,
                      bool loggedIn, bool chain) {
    WebResponse response;
    response.Status = status;
    Html::Frame frame;
    frame.Title = title;
    frame.LoggedIn = loggedIn;
    frame.Chain = chain;
    response.Body = Html::Page(frame, "<p class=\"problem\">" + Html::Escape(message) + "</p>" +
                                          (loggedIn ? "<p><a href=\"/today\">Back to today</a></p>"
                                                    : "<p><a href=\"/login\">Log in</a></p>"));
    return response;
}

WebResponse HtmlPage(const PageContext& context, const std::string& title,
                     const std::string& current, const std::string& body,
                     const std::string& script) {
    Html::Frame frame;
    frame.Title = title;
    frame.Current = current;
    // The frame's Chain mark follows the history's source, so every page shows whether it reads a
    // chain's server.
    frame.Chain = context.History.OnServer();
    frame.Script = script;
    WebResponse response;
    response.Body = Html::Page(frame, body);
    return response;
}

// Three checks run in order. First come names the page does not take, all listed together: known
// {"from","to"} with ?from=a&x=1&y=2 names "x, y". Then the first name given twice. Then the first
// value longer than WebParams::LongestValue.
std::optional<WebResponse> RefuseOtherParams(const PageContext& context,
                                             const std::vector<std::string>& known) {
    const bool chain = context.History.OnServer();
    const std::string unknown = WebParams::Unknown(context.Request.Params, known);
    if (!unknown.empty())
        return ErrorPage(400, "Not understood", "This page takes no parameter " + unknown + ".",
                         true, chain);
    std::set<std::string> seen;
    for (const auto& [name, value] : context.Request.Params) {
        if (!seen.insert(name).second)
            return ErrorPage(400, "Not understood", "The parameter " + name + " is given twice.",
                             true, chain);
        if (value.size() > WebParams::LongestValue)
            return ErrorPage(400, "Not understood", "The parameter " + name + " is too long.", true,
                             chain);
    }
    return std::nullopt;
}

std::optional<WebResponse> StationParam(const PageContext& context, std::string& station) {
    const std::string given = context.Request.Param("station");
    // An absent or empty station leaves `station` as the caller set it.
    if (given.empty()) return std::nullopt;
    if (!context.History.OnServer())
        return ErrorPage(400, "Not understood",
                         "A station is named only on a chain's server (vemo web --db).");
    std::string error;
    const auto checked = WebParams::Station(given, error);
    if (!checked) return ErrorPage(400, "Not understood", "station: " + error, true, true);
    station = *checked;
    return std::nullopt;
}

// A linear search returns the first column with that name; -1 makes HistoryTableHtml print empty
// cells.
int ColumnOf(const HistoryTable& table, const std::string& name) {
    for (std::size_t i = 0; i < table.Columns.size(); ++i)
        if (table.Columns[i].Name == name) return static_cast<int>(i);
    return -1;
}

std::string ShortStamp(const std::string& stamp) {
    // Only a stamp of at least 16 characters with 'T' at index 10 is cut; any other text comes
    // back unchanged. The offset is dropped, not applied.
    if (stamp.size() < 16 || stamp[10] != 'T') return stamp;
    return stamp.substr(0, 10) + " " + stamp.substr(11, 5);
}

std::string ShortQuantity(std::string quantity) {
    // Only a number with a point is trimmed, so "200" stays "200". Trailing zeros go, then a bare
    // point: "3.000" becomes "3." and then "3".
    if (quantity.find('.') == std::string::npos) return quantity;
    while (!quantity.empty() && quantity.back() == '0')
        quantity.pop_back();
    if (!quantity.empty() && quantity.back() == '.') quantity.pop_back();
    return quantity;
}

// Each requested column's position, class and quantity flag are worked out once while writing the
// head, then reused for every row.
std::string HistoryTableHtml(const HistoryTable& table, const std::vector<std::string>& columns,
                             const std::vector<std::string>& headings,
                             const std::vector<std::string>& wide) {
    struct Shown {
        int At;
        std::string Class;
        bool Quantity;
    };
    std::vector<Shown> shown;
    std::string html = "<div class=\"scroll\"><table><thead><tr>";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int at = ColumnOf(table, columns[i]);
        // A column absent from the answer is treated as text; it keeps its heading and gets an
        // empty cell in every row.
        const auto kind =
            at >= 0 ? table.Columns[static_cast<std::size_t>(at)].Kind : HistoryColumn::Type::Text;
        // Number and quantity kinds get class "number", and a column listed in `wide` adds "wide",
        // giving for example class="number wide".
        std::string classes = kind != HistoryColumn::Type::Text ? "number" : "";
        if (std::find(wide.begin(), wide.end(), columns[i]) != wide.end())
            classes += classes.empty() ? "wide" : " wide";
        shown.push_back({at, classes.empty() ? "" : " class=\"" + classes + "\"",
                         kind == HistoryColumn::Type::Quantity});
        html += "<th" + shown.back().Class + ">" + Html::Escape(headings[i]) + "</th>";
    }
    html += "</tr></thead><tbody>";
    for (const auto& row : table.Rows) {
        html += "<tr>";
        for (const Shown& column : shown) {
            std::string value =
                column.At >= 0 ? row[static_cast<std::size_t>(column.At)].value_or("") : "";
            if (column.Quantity) value = ShortQuantity(value);
            // Every value and heading is escaped, and a NULL shows as an empty cell.
            html += "<td" + column.Class + ">" + Html::Escape(value) + "</td>";
        }
        html += "</tr>";
    }
    return html + "</tbody></table></div>";
}

// A missing `to` means today, and a missing `from` the `days` days ending at `to`. With days 7 and
// to 2026-12-13, DayAfter(to, -6) gives 2026-12-07.
std::optional<WebResponse> DaySpan(const PageContext& context, int days, int longest,
                                   std::string& from, std::string& to) {
    const bool chain = context.History.OnServer();
    to = context.Request.Param("to");
    from = context.Request.Param("from");
    std::string error;
    if (to.empty())
        to = context.Today();
    else if (!WebParams::Date(to, error))
        return ErrorPage(400, "Not understood", "to: " + error, true, chain);
    if (from.empty())
        from = WebParams::DayAfter(to, 1 - days);
    else if (!WebParams::Date(from, error))
        return ErrorPage(400, "Not understood", "from: " + error, true, chain);
    // Comparing as strings orders the days correctly, since both passed the fixed-width date
    // check.
    if (from > to)
        return ErrorPage(400, "Not understood",
                         "The first day (" + from + ") comes after the last (" + to + ").", true,
                         chain);
    // Refuses more than `longest` days, counting both ends. With longest 31 and from 2026-12-01,
    // the limit day is 2027-01-01: to 2026-12-31 passes, to 2027-01-01 is refused.
    if (WebParams::DayAfter(from, longest) <= to)
        return ErrorPage(400, "Not understood",
                         "Ask for at most " + std::to_string(longest) + " days at a time.", true,
                         chain);
    return std::nullopt;
}
