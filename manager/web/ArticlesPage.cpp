/*
 * Builds the web page of articles: a form for a span of days, the top sellers the history gives
 * for that span, and a list of articles whose stock is under their minimum. ArticlesPage checks
 * the request's parameters and queries the history, then either notes that each shop keeps its own
 * table (a chain server with no table named) or calls LowStock. LowStock opens the article table
 * read-only at the path ArticleTablePath finds, and matches its rows to a second history query
 * covering the seven days before today.
 */
#include "articles/ArticleTable.h"
#include "files/StartupDefaults.h"
#include "history/HistoryText.h"
#include "image/EcrConfigImage.h"
#include "web/HtmlText.h"
#include "web/WebHistory.h"
#include "web/WebPages.h"
#include "web/WebParams.h"

#include <cstdio>
#include <map>
#include <memory>

namespace {

// The low stock list shows this many rows at most.
constexpr std::size_t MostLowRows = 500;

// Prints with three decimals, then trims trailing zeros and a bare point: 2.5 gives "2.500", then
// "2.5"; 4 gives "4"; -0.0004 gives "-0.000", then "-0", shown as "0".
std::string Figure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string figure = text;
    // The loop ends because "%.3f" always writes a point, so trimming stops at a non-zero digit or
    // at the point.
    while (figure.back() == '0')
        figure.pop_back();
    if (figure.back() == '.') figure.pop_back();
    return figure == "-0" ? "0" : figure;
}

// The articles whose stock is under their minimum, with what each sold in
// the seven days before today.
std::string LowStock(const PageContext& context) {
    const std::string path = ArticleTablePath(context.Settings);
    if (path.empty())
        return "<p class=\"note\">No article table is named (\"Default.txt\" names none; vemo web "
               "--articles FILE.dbf names one).</p>";
    ArticleTableOptions reading;
    reading.ReadOnly = true;
    auto opened = ArticleTable::Open(path, std::move(reading));
    if (auto* error = std::get_if<FileError>(&opened))
        return "<p class=\"problem\">The article table cannot be read: " +
               Html::Escape(error->Describe()) + "</p>";
    const ArticleTable& table = *std::get<std::unique_ptr<ArticleTable>>(opened);

    HistoryQuery query;
    query.Kind = HistoryKind::Articles;
    // To is yesterday and From is seven days back, so the span is the seven whole days before
    // today, and today's sales are left out.
    query.To = WebParams::DayAfter(context.Today(), -1);
    query.From = WebParams::DayAfter(context.Today(), -7);
    std::map<std::string, std::string> soldLastWeek;
    std::string lastWeekProblem;
    auto answer = context.History.Query(query);
    // A failed sales query does not stop the list: the problem is shown above it, and every row's
    // sold figure reads 0.
    if (auto* error = std::get_if<std::string>(&answer)) {
        lastWeekProblem = *error;
    } else {
        const HistoryTable& sold = std::get<HistoryTable>(answer);
        const int code = ColumnOf(sold, "code"), qty = ColumnOf(sold, "qty");
        // When the history has several rows with the same code, the last row's quantity is kept.
        // If either column is missing, the map stays empty.
        for (const auto& row : sold.Rows)
            if (code >= 0 && qty >= 0)
                soldLastWeek[row[static_cast<std::size_t>(code)].value_or("")] =
                    row[static_cast<std::size_t>(qty)].value_or("");
    }

    std::string rows;
    std::size_t count = 0;
    for (uint32_t record = 0; record < table.RecordCount(); ++record) {
        if (!table.IsVisible(record)) continue;
        const double stock = table.Number(record, StockQtyField);
        const double least = table.Number(record, MinStockField);
        // Written as a negation so that a row whose stock or minimum is NaN is skipped as well.
        if (!(stock < least)) continue;
        // Rows beyond the limit are still counted, so the heading can give the full total while
        // only the first 500 rows are built.
        if (++count > MostLowRows) continue;
        // The lookup uses the code's bytes as the table holds them, before they are converted to
        // UTF-8 for display.
        const std::string code = std::string(table.Text(record, BarCodeField));
        const auto sold = soldLastWeek.find(code);
        rows += "<tr><td class=\"wide\">" + Html::Escape(Utf8FromCodePage(code, table.CodePage())) +
                "</td><td>" +
                Html::Escape(Utf8FromCodePage(table.Text(record, NameField), table.CodePage())) +
                "</td><td class=\"number\">" + Figure(stock) + "</td><td class=\"number\">" +
                Figure(least) + "</td><td class=\"number\">" +
                (sold == soldLastWeek.end() ? std::string("0")
                                            : Html::Escape(ShortQuantity(sold->second))) +
                "</td></tr>";
    }
    std::string html;
    if (!lastWeekProblem.empty())
        html += "<p class=\"problem\">Last week's sales cannot be read: " +
                Html::Escape(lastWeekProblem) + "</p>";
    if (count == 0) return html + "<p>No article's stock is under its minimum.</p>";
    html += "<p>" + std::to_string(count) + " articles under their minimum stock" +
            (count > MostLowRows ? ", the first " + std::to_string(MostLowRows) + " shown" : "") +
            "; sold: the seven days before today.</p>";
    return html +
           "<div class=\"scroll\"><table><thead><tr><th class=\"wide\">Code</th><th>Name</th><th "
           "class=\"number\">Stock</th><th class=\"number\">Min.</th><th "
           "class=\"number\">Sold 7 days</th></tr></thead><tbody>" +
           rows + "</tbody></table></div>";
}

} // namespace

// A path named in the settings wins; otherwise the startup defaults read from the data folder name
// it, and the result may be empty.
std::string ArticleTablePath(const WebSettings& settings) {
    if (!settings.ArticlesPath.empty()) return settings.ArticlesPath;
    StartupDefaults defaults = StartupDefaults::ForProgramDirectory(settings.DataFolder);
    auto image = std::make_unique<EcrConfigImage>();
    // A model line the image refuses does not concern the article table.
    (void)ReadDefaults(defaults, *image);
    return defaults.ArticleTablePath();
}

WebResponse ArticlesPage(const PageContext& context) {
    if (auto refused = RefuseOtherParams(context, {"from", "to", "top", "station"}))
        return *refused;
    std::string station, from, to;
    if (auto refused = StationParam(context, station)) return *refused;
    if (auto refused = DaySpan(context, 7, 3 * 366, from, to)) return *refused;
    // On a chain server, the Shop column is shown only when no single station was asked for.
    const bool chain = context.History.OnServer();
    int64_t top = 20;
    // Top defaults to 20; a value that is not a number from 1 to 500 gets a 400 error page.
    if (const std::string text = context.Request.Param("top"); !text.empty()) {
        std::string error;
        const auto number = WebParams::Number(text, 1, 500, "a number of articles", error);
        if (!number) return ErrorPage(400, "Not understood", "top: " + error, true, chain);
        top = *number;
    }
    HistoryQuery query;
    query.Kind = HistoryKind::Articles;
    query.From = from;
    query.To = to;
    query.Top = static_cast<int>(top);
    query.Station = station;
    std::string body = "<form class=\"ask\" method=\"get\" action=\"/articles\">";
    // The hidden field keeps the chosen station when the form is sent again.
    if (!station.empty())
        body += "<input type=\"hidden\" name=\"station\" value=\"" + Html::Escape(station) + "\">";
    body += "<label>From <input type=\"date\" name=\"from\" value=\"" + Html::Escape(from) +
            "\" required></label><label>To <input type=\"date\" name=\"to\" value=\"" +
            Html::Escape(to) + "\" required></label><label>Top <input type=\"number\" " +
            "name=\"top\" min=\"1\" max=\"500\" value=\"" + std::to_string(top) +
            "\"></label><button type=\"submit\">Show</button></form>";
    body += "<h2>Top sellers, " + Html::Escape(from) + " to " + Html::Escape(to) + "</h2>";
    auto answer = context.History.Query(query);
    if (auto* error = std::get_if<std::string>(&answer)) {
        body += "<p class=\"problem\">" + Html::Escape(*error) + "</p>";
    } else {
        const HistoryTable& table = std::get<HistoryTable>(answer);
        if (table.Rows.empty())
            body += "<p>Nothing sold in that time.</p>";
        else if (chain && station.empty())
            body += HistoryTableHtml(table, {"station", "code", "name", "qty", "amount"},
                                     {"Shop", "Code", "Name", "Sold", "Amount"}, {"code"});
        else
            body += HistoryTableHtml(table, {"code", "name", "qty", "amount"},
                                     {"Code", "Name", "Sold", "Amount"}, {"code"});
    }
    body += "<h2>Low stock</h2>";
    // On a chain server with no article table named, the low stock list is not read.
    if (chain && context.Settings.ArticlesPath.empty())
        body += "<p class=\"note\">Each shop's stock is in its own article table: see its "
                "station's pages.</p>";
    else
        body += LowStock(context);
    return HtmlPage(context, "Articles", "articles", body);
}
