/*
 * Serves the saved register closings in three ways: a list over a span of days, one closing as
 * text, and one closing as a PDF. The list groups its closings per register, and per shop on a
 * chain's server. The list page reads its span, an optional station and an optional register from
 * the query, asks the history for closings and prints one table per group with reprint links. Both
 * reprint pages go through ReadClosing. ReadClosing first has WhichClosing check the ecr, n and
 * station parameters, then fetches the closing. It answers 503 or 404 when it cannot.
 */
#include "common/Utf8Text.h"
#include "web/HtmlText.h"
#include "web/TextPdf.h"
#include "web/WebHistory.h"
#include "web/WebPages.h"
#include "web/WebParams.h"

#include <map>

namespace {

// Built for an href attribute, hence &amp; between parameters; the station is left out when empty,
// as it is off a chain's server.
std::string ClosingLink(const char* what, const std::string& ecr, const std::string& closing,
                        const std::string& station) {
    return std::string("/closings/") + what + "?ecr=" + Html::UrlPart(ecr) +
           "&amp;n=" + Html::UrlPart(closing) +
           (station.empty() ? "" : "&amp;station=" + Html::UrlPart(station));
}

// The register and closing number asked for, checked.
std::optional<WebResponse> WhichClosing(const PageContext& context, int& ecr, int64_t& closing,
                                        std::string& station) {
    // The checks run in order and the first refusal is returned; ecr and closing are written only
    // after all of them pass.
    if (auto refused = RefuseOtherParams(context, {"ecr", "n", "station"})) return *refused;
    if (auto refused = StationParam(context, station)) return *refused;
    const bool chain = context.History.OnServer();
    std::string error;
    const auto register_ = WebParams::Register(context.Request.Param("ecr"), error);
    if (!register_) return ErrorPage(400, "Not understood", "ecr: " + error, true, chain);
    const auto number =
        WebParams::Number(context.Request.Param("n"), 1, 999999999, "a closing number", error);
    if (!number) return ErrorPage(400, "Not understood", "n: " + error, true, chain);
    // On a chain's server a closing is only looked up with its station named.
    if (chain && station.empty())
        return ErrorPage(400, "Not understood", "On a chain's server, name the station.", true,
                         true);
    ecr = *register_;
    closing = *number;
    return std::nullopt;
}

std::variant<SavedClosing, WebResponse> ReadClosing(const PageContext& context, int& ecr,
                                                    int64_t& closing, std::string& station) {
    if (auto refused = WhichClosing(context, ecr, closing, station)) return *refused;
    const bool chain = context.History.OnServer();
    // There are three outcomes: an error string gives a 503, and no closing gives a 404 naming the
    // register, the number and, when given, the station. Otherwise the saved closing is moved out
    // to the caller.
    auto found = context.History.Closing(ecr, closing, station);
    if (auto* error = std::get_if<std::string>(&found))
        return ErrorPage(503, "Closing", *error, true, chain);
    auto& saved = std::get<std::optional<SavedClosing>>(found);
    if (!saved)
        return ErrorPage(404, "No such closing",
                         "Register " + std::to_string(ecr) + " has no closing " +
                             std::to_string(closing) +
                             (station.empty() ? std::string() : " at " + station) + ".",
                         true, chain);
    return std::move(*saved);
}

} // namespace

WebResponse ClosingsPage(const PageContext& context) {
    if (auto refused = RefuseOtherParams(context, {"from", "to", "ecr", "station"}))
        return *refused;
    std::string station, from, to;
    if (auto refused = StationParam(context, station)) return *refused;
    // DaySpan fills from and to, or returns the refusal to send.
    if (auto refused = DaySpan(context, 31, 3 * 366, from, to)) return *refused;
    const bool chain = context.History.OnServer();
    HistoryQuery query;
    query.Kind = HistoryKind::Closings;
    query.From = from;
    query.To = to;
    query.Station = station;
    const std::string ecrText = context.Request.Param("ecr");
    // An empty ecr leaves query.Ecrs unset, so every register's closings come back; a given one
    // must pass WebParams::Register or the page is a 400.
    if (!ecrText.empty()) {
        std::string error;
        const auto ecr = WebParams::Register(ecrText, error);
        if (!ecr) return ErrorPage(400, "Not understood", "ecr: " + error, true, chain);
        query.Ecrs = {*ecr};
    }
    auto answer = context.History.Query(query);
    if (auto* error = std::get_if<std::string>(&answer))
        return ErrorPage(503, "Closings", *error, true, chain);
    const HistoryTable& table = std::get<HistoryTable>(answer);

    std::string body = "<form class=\"ask\" method=\"get\" action=\"/closings\">";
    // The station rides along as a hidden field so that pressing Show keeps the same shop.
    if (!station.empty())
        body += "<input type=\"hidden\" name=\"station\" value=\"" + Html::Escape(station) + "\">";
    body += "<label>From <input type=\"date\" name=\"from\" value=\"" + Html::Escape(from) +
            "\" required></label><label>To <input type=\"date\" name=\"to\" value=\"" +
            Html::Escape(to) + "\" required></label><label>Register <select name=\"ecr\">" +
            "<option value=\"\">all</option>";
    // The choice is marked by comparing the request's text with "1" to "8", so only that exact
    // spelling shows as selected.
    for (int ecr = 1; ecr <= 8; ++ecr)
        body += "<option" + std::string(ecrText == std::to_string(ecr) ? " selected" : "") + ">" +
                std::to_string(ecr) + "</option>";
    body += "</select></label><button type=\"submit\">Show</button></form>";

    // A column the table lacks has a negative index; the value lambda below turns it into an empty
    // cell.
    const int stationAt = ColumnOf(table, "station"), ecrAt = ColumnOf(table, "ecr"),
              closingAt = ColumnOf(table, "closing"), timeAt = ColumnOf(table, "time"),
              kindAt = ColumnOf(table, "kind"), totalAt = ColumnOf(table, "total");
    // Each register's closings apart (and each shop's, on a chain's server).
    std::map<std::pair<std::string, int>, std::string> groups;
    for (const auto& row : table.Rows) {
        const auto value = [&](int column) {
            return column >= 0 ? row[static_cast<std::size_t>(column)].value_or("") : "";
        };
        const std::string shop = chain ? value(stationAt) : "";
        // The map orders groups by shop, then by register number; off a chain's server every shop
        // is empty, giving one group per register. atoi gives 0 for an ecr cell that is empty or
        // not a number.
        std::string& rows = groups[{shop, std::atoi(value(ecrAt).c_str())}];
        // Each reprint link carries the row's own ecr and closing text and the group's shop, the
        // three parameters WhichClosing reads back.
        rows += "<tr><td class=\"number\">" + Html::Escape(value(closingAt)) + "</td><td>" +
                Html::Escape(ShortStamp(value(timeAt))) + "</td><td class=\"wide\">" +
                Html::Escape(value(kindAt)) + "</td><td class=\"number\">" +
                Html::Escape(value(totalAt)) + "</td><td><a href=\"" +
                ClosingLink("text", value(ecrAt), value(closingAt), shop) +
                "\">text</a> <a href=\"" +
                ClosingLink("pdf", value(ecrAt), value(closingAt), shop) + "\">PDF</a></td></tr>";
    }
    if (groups.empty())
        body += "<p>No closing from " + Html::Escape(from) + " to " + Html::Escape(to) + ".</p>";
    for (const auto& [key, rows] : groups) {
        // The shop's name heads the group only when the key has one, as in "North, Register 2".
        body += "<h2>" + (key.first.empty() ? std::string() : Html::Escape(key.first) + ", ") +
                "Register " + std::to_string(key.second) + "</h2>";
        body += "<div class=\"scroll\"><table><thead><tr><th class=\"number\">No.</th><th>Time</"
                "th><th class=\"wide\">Report</th><th "
                "class=\"number\">Total</th><th>Reprint</th></tr></"
                "thead><tbody>" +
                rows + "</tbody></table></div>";
    }
    return HtmlPage(context, "Closings", "closings", body);
}

WebResponse ClosingTextPage(const PageContext& context) {
    int ecr = 0;
    int64_t closing = 0;
    std::string station;
    auto read = ReadClosing(context, ecr, closing, station);
    if (auto* refused = std::get_if<WebResponse>(&read)) return *refused;
    const SavedClosing& saved = std::get<SavedClosing>(read);
    std::string body = "<p class=\"subtitle\">Register " + std::to_string(ecr) + ", read " +
                       Html::Escape(saved.Stamp) +
                       (station.empty() ? std::string() : ", " + Html::Escape(station)) + "</p>";
    // Unclosed names a register that the saved report shows but this closing left open; the note
    // warns that those figures count toward a later closing.
    if (!saved.Unclosed.empty())
        body += "<p class=\"note\">The saved report also shows register " +
                Html::Escape(saved.Unclosed) +
                ", which this zero did not close: those figures belong to a later closing of "
                "that register.</p>";
    // One note is written for each other stamp found under the same register and number; the
    // closing shown is the one of saved.Stamp.
    for (const std::string& other : saved.OtherStamps)
        body += "<p class=\"note\">This number was given more than once (a restored station): "
                "shown is the closing of " +
                Html::Escape(saved.Stamp) + ", another is of " + Html::Escape(other) + ".</p>";
    // The saved text goes through AsUtf8 before escaping, and the pre keeps its line layout.
    body += "<pre class=\"report\">" + Html::Escape(AsUtf8(saved.Text)) + "</pre>";
    body += "<p><a href=\"" +
            ClosingLink("pdf", std::to_string(ecr), std::to_string(closing), station) +
            "\">As PDF</a> · <a href=\"/closings\">All closings</a></p>";
    return HtmlPage(context, "Closing " + std::to_string(closing), "closings", body);
}

WebResponse ClosingPdf(const PageContext& context) {
    int ecr = 0;
    int64_t closing = 0;
    std::string station;
    auto read = ReadClosing(context, ecr, closing, station);
    if (auto* refused = std::get_if<WebResponse>(&read)) return *refused;
    const SavedClosing& saved = std::get<SavedClosing>(read);
    // The file name is built only from the two numbers, so it needs no quoting inside the header's
    // quotes.
    const std::string name =
        "closing-" + std::to_string(ecr) + "-" + std::to_string(closing) + ".pdf";
    WebResponse response;
    response.ContentType = "application/pdf";
    response.Body = TextPdf(AsUtf8(saved.Text), "Register " + std::to_string(ecr) + ", closing " +
                                                    std::to_string(closing));
    // inline lets the browser show the PDF itself; the filename is offered when it is saved.
    response.Headers.push_back({"Content-Disposition", "inline; filename=\"" + name + "\""});
    return response;
}
