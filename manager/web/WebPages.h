#pragma once

#include "history/HistoryQuery.h"
#include "web/WebExchange.h"
#include "web/WebSettings.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

class WebHistory;

// What every page is made from: the request, the settings, the history and
// the moment the page is for.
struct PageContext {
    const WebRequest& Request;
    const WebSettings& Settings;
    WebHistory& History;
    std::time_t Now = 0;

    // "2026-12-13" and the hour of Now on the shop's clock.
    std::string Today() const;
    int Hour() const;
};

// The pages; each checks its own parameters and answers a clear error page
// for what it refuses or cannot read.
WebResponse TodayPage(const PageContext& context);
// A short text that changes when today's sales do: the served script asks
// for it every second and reloads the page when it changes.
WebResponse TodayMark(const PageContext& context);
WebResponse ClosingsPage(const PageContext& context);
WebResponse ClosingTextPage(const PageContext& context);
WebResponse ClosingPdf(const PageContext& context);
WebResponse ArticlesPage(const PageContext& context);
WebResponse StationPage(const PageContext& context);
WebResponse ChainPage(const PageContext& context);

// The article table's path: --articles, else the one "Default.txt" names,
// else empty.
std::string ArticleTablePath(const WebSettings& settings);

// An error page: what went wrong in the owner's words, never a trace.
WebResponse ErrorPage(int status, const std::string& title, const std::string& message,
                      bool loggedIn = true, bool chain = false);
// The page frame for a logged-in page of this server.
WebResponse HtmlPage(const PageContext& context, const std::string& title,
                     const std::string& current, const std::string& body,
                     const std::string& script = {});

// The parameters a page takes: an error page for any other, or for one
// given twice; nothing when they are all known.
std::optional<WebResponse> RefuseOtherParams(const PageContext& context,
                                             const std::vector<std::string>& known);
// The station asked for (on a server; refused on a station's file), checked.
std::optional<WebResponse> StationParam(const PageContext& context, std::string& station);

// The span a page asks for: `from` and `to`, both checked, the first not
// after the last and at most `longest` days apart; by default the last
// `days` days to today.
std::optional<WebResponse> DaySpan(const PageContext& context, int days, int longest,
                                   std::string& from, std::string& to);
// A table of the history's answer as HTML, the columns named in `columns`
// (their names in the answer) under the headings in `headings`; those named
// in `wide` only on screens wider than a phone's. Quantities without their
// trailing zeros.
std::string HistoryTableHtml(const HistoryTable& table, const std::vector<std::string>& columns,
                             const std::vector<std::string>& headings,
                             const std::vector<std::string>& wide = {});
// "2026-12-13T10:15:02+01:00" as "2026-12-13 10:15".
std::string ShortStamp(const std::string& stamp);
// "2.000" as "2", "1.500" as "1.5".
std::string ShortQuantity(std::string quantity);
// The index of column `name` in the answer, or -1.
int ColumnOf(const HistoryTable& table, const std::string& name);
