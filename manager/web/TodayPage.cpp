/*
 * Serves the today page and the short text mark it embeds and can fetch again. ReadDay queries one
 * day's bookings from the history and sums them by hour, by register or shop, as a total and as a
 * quantity. TodayPage reads today and the same weekday a week earlier, then renders a summary, an
 * hourly SVG chart with last week drawn as lines, and two comparison tables. TodayMark answers
 * with the date plus MarkOf for today. This is built the same way as the page's data-mark
 * attribute, so new sales or a new day make the two differ.
 */
#include "history/PeriodKeys.h"
#include "web/HtmlText.h"
#include "web/Money.h"
#include "web/SvgChart.h"
#include "web/WebHistory.h"
#include "web/WebPages.h"
#include "web/WebParams.h"

#include <algorithm>
#include <map>

namespace {

// One day's sales as the pages sum them: by hour, and by register (or, for
// a chain seen whole, by shop).
struct DaySales {
    // Keyed by the hour column read through atoi, so a row with an unreadable or missing hour adds
    // to hour 0.
    std::map<int, Money> ByHour;
    // Keyed by the raw register number or station text. If the column is absent, every row lands
    // under the empty key.
    std::map<std::string, Money> ByUnit;
    Money Total;
    // Pieces (and kilograms, litres ...) sold, less voids.
    Money Quantity;
};

// Returns either the day's sums or the history's error text, which the callers turn into a 503.
std::variant<DaySales, std::string> ReadDay(const PageContext& context, const std::string& day,
                                            const std::string& station) {
    HistoryQuery query;
    query.Kind = HistoryKind::Bookings;
    query.From = query.To = day;
    query.Station = station;
    // By shop when a chain is seen whole, else by register.
    const bool byShop = context.History.OnServer() && station.empty();
    if (!byShop)
        for (int ecr = 1; ecr <= 8; ++ecr)
            query.Ecrs.push_back(ecr);
    auto answer = context.History.Query(query);
    if (auto* error = std::get_if<std::string>(&answer)) return *error;
    const HistoryTable& table = std::get<HistoryTable>(answer);
    // The value lambda below treats a negative column index as an empty string rather than
    // indexing the row with it.
    const int unit = ColumnOf(table, byShop ? "station" : "ecr");
    const int hour = ColumnOf(table, "hour"), qty = ColumnOf(table, "qty"),
              amount = ColumnOf(table, "amount");
    DaySales sales;
    for (const auto& row : table.Rows) {
        const auto value = [&](int column) {
            return column >= 0 ? row[static_cast<std::size_t>(column)].value_or("") : "";
        };
        // A row whose amount does not parse is skipped entirely, so it counts toward no hour,
        // unit, total or quantity. A quantity that does not parse only leaves that row out of
        // Quantity.
        const auto money = Money::Parse(value(amount));
        if (!money) continue;
        const int at = std::atoi(value(hour).c_str());
        sales.ByHour[at] += *money;
        sales.ByUnit[value(unit)] += *money;
        sales.Total += *money;
        if (const auto quantity = Money::Parse(value(qty))) sales.Quantity += *quantity;
    }
    return sales;
}

// Index 0 is Thursday. The double modulo keeps negative day numbers in range, e.g. -1 gives ((-1 %
// 7) + 7) % 7 = 6, Wednesday. A day that DayNumber cannot read gives an empty name.
std::string Weekday(const std::string& day) {
    static const char* const Names[] = {"Thursday", "Friday",  "Saturday", "Sunday",
                                        "Monday",   "Tuesday", "Wednesday"};
    const auto number = DayNumber(day);
    return number ? Names[((*number % 7) + 7) % 7] : "";
}

// Pads to two digits: 9 gives "09:00" and 14 gives "14:00".
std::string HourText(int hour) {
    return (hour < 10 ? "0" : "") + std::to_string(hour) + ":00";
}

// Rows follow the order of keys. labels must hold every key, since at() throws otherwise. A key
// missing from one day's map shows as "-" in that column.
std::string TwoDayTable(const char* heading, const std::vector<std::string>& keys,
                        const std::map<std::string, std::string>& labels,
                        const std::map<std::string, Money>& today,
                        const std::map<std::string, Money>& before) {
    std::string html = "<div class=\"scroll\"><table><thead><tr><th>" + Html::Escape(heading) +
                       "</th><th class=\"number\">Today</th><th class=\"number\">Last "
                       "week</th></tr></thead><tbody>";
    for (const std::string& key : keys) {
        const auto now = today.find(key), then = before.find(key);
        html += "<tr><td>" + Html::Escape(labels.at(key)) + "</td><td class=\"number\">" +
                (now == today.end() ? "-" : now->second.Text()) + "</td><td class=\"number\">" +
                (then == before.end() ? "-" : then->second.Text()) + "</td></tr>";
    }
    return html + "</tbody></table></div>";
}

// "2 items", "1.5 items": the thousandths without their trailing zeros.
std::string QuantityText(const Money& quantity) {
    // Trims only when there is a decimal point: "1.500" gives "1.5 items", "2.000" gives "2 items"
    // and "1.000" gives "1 item". A text without a point keeps its zeros, so "10" stays 10.
    std::string text = quantity.Text();
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text + (text == "1" ? " item" : " items");
}

std::string MarkOf(const DaySales& sales) {
    // Quantity and total as one text, built the same way for the page and for TodayMark, so a sale
    // that changes either figure changes the mark.
    return sales.Quantity.Text() + "/" + sales.Total.Text();
}

} // namespace

WebResponse TodayPage(const PageContext& context) {
    // Only the station parameter is accepted, and anything else is refused before any history
    // query runs.
    if (auto refused = RefuseOtherParams(context, {"station"})) return *refused;
    std::string station;
    if (auto refused = StationParam(context, station)) return *refused;
    // Last week means the same weekday, exactly seven days back.
    const std::string today = context.Today(), lastWeek = WebParams::DayAfter(today, -7);
    auto now = ReadDay(context, today, station);
    if (auto* error = std::get_if<std::string>(&now))
        return ErrorPage(503, "Today", *error, true, context.History.OnServer());
    auto then = ReadDay(context, lastWeek, station);
    if (auto* error = std::get_if<std::string>(&then))
        return ErrorPage(503, "Today", *error, true, context.History.OnServer());
    const DaySales& sales = std::get<DaySales>(now);
    const DaySales& before = std::get<DaySales>(then);
    const int hourNow = context.Hour();
    // Sums last week's hours up to and including the current hour, so at 14:xx it covers hours
    // through 14.
    Money beforeSoFar;
    for (const auto& [hour, money] : before.ByHour)
        if (hour <= hourNow) beforeSoFar += money;

    const bool byShop = context.History.OnServer() && station.empty();
    // The larger of the two days' decimal counts is passed to every figure in the summary, so
    // today's and last week's amounts are printed alike.
    const int decimals = std::max(sales.Total.Decimals, before.Total.Decimals);
    std::string body = "<p class=\"subtitle\">" + Html::Escape(Weekday(today) + " " + today) +
                       (station.empty() ? "" : ", " + Html::Escape(station)) + "</p>";
    // substr(0, 3) keeps "14:" from "14:00", so the text reads "up to 14:59", matching the hours
    // summed into beforeSoFar.
    body += "<section class=\"summary\"><p class=\"figure\" id=\"total\">" +
            sales.Total.Text(decimals) + "</p><p>" + QuantityText(sales.Quantity) +
            " sold so far. " + Html::Escape(Weekday(lastWeek)) + " last week (" + lastWeek +
            "): " + beforeSoFar.Text(decimals) + " up to " + HourText(hourNow).substr(0, 3) +
            "59, " + before.Total.Text(decimals) + " the whole day.</p></section>";

    // The shop's hours: the usual day, widened to any hour that sold.
    int first = 7, last = 20;
    // The chart spans hours 7 to 20 at least, widened by any hour with a sale on either day: a
    // sale at 22 last week stretches it to 22.
    for (const auto* day : {&sales, &before})
        for (const auto& [hour, money] : day->ByHour)
            first = std::min(first, hour), last = std::max(last, hour);
    std::vector<ChartBar> bars;
    std::vector<std::string> hourKeys;
    std::map<std::string, std::string> hourLabels;
    std::map<std::string, Money> hoursNow, hoursBefore;
    for (int hour = first; hour <= last; ++hour) {
        ChartBar bar;
        bar.Label = std::to_string(hour);
        const auto at = sales.ByHour.find(hour), was = before.ByHour.find(hour);
        bar.Value = at == sales.ByHour.end() ? 0 : at->second.Value();
        bar.Compared = was == before.ByHour.end() ? 0 : was->second.Value();
        bar.Title = HourText(hour) + ": " +
                    (at == sales.ByHour.end() ? std::string("0") : at->second.Text()) +
                    " (last week " +
                    (was == before.ByHour.end() ? std::string("0") : was->second.Text()) + ")";
        bars.push_back(bar);
        // Every hour in the span gets a bar, but only hours that sold on either day get a table
        // row.
        if (at == sales.ByHour.end() && was == before.ByHour.end()) continue;
        const std::string key = std::to_string(hour);
        hourKeys.push_back(key);
        hourLabels[key] = HourText(hour);
        if (at != sales.ByHour.end()) hoursNow[key] = at->second;
        if (was != before.ByHour.end()) hoursBefore[key] = was->second;
    }
    body += "<h2>By hour</h2>" +
            SvgBarChart(bars, true, "Sales by hour today, with last week's as a line") +
            "<p class=\"legend\"><span class=\"key-bar\"></span> today <span "
            "class=\"key-line\"></span> same weekday last week</p>";
    body += hourKeys.empty() ? "<p>Nothing sold yet today.</p>"
                             : TwoDayTable("Hour", hourKeys, hourLabels, hoursNow, hoursBefore);

    std::vector<std::string> unitKeys;
    std::map<std::string, std::string> unitLabels;
    // Units from both days are merged, each once, so a register that sold only last week still
    // gets a row.
    for (const auto* day : {&sales, &before})
        for (const auto& [unit, money] : day->ByUnit)
            if (!unitLabels.count(unit)) {
                unitKeys.push_back(unit);
                unitLabels[unit] = byShop ? unit : "Register " + unit;
            }
    // Registers sort by number, so 10 follows 9. Shops sort as text.
    std::sort(unitKeys.begin(), unitKeys.end(), [&](const std::string& a, const std::string& b) {
        return byShop ? a < b : std::atoi(a.c_str()) < std::atoi(b.c_str());
    });
    body += std::string("<h2>") + (byShop ? "By shop" : "By register") + "</h2>";
    body += unitKeys.empty() ? "<p>No register has sold today or on the same day last week.</p>"
                             : TwoDayTable(byShop ? "Shop" : "Register", unitKeys, unitLabels,
                                           sales.ByUnit, before.ByUnit);
    // The mark URL carries the station, so a fetch reads the same scope as the page.
    const std::string markUrl =
        "/today/mark" + (station.empty() ? std::string() : "?station=" + Html::UrlPart(station));
    body += "<p class=\"live\" id=\"live\" data-mark=\"" +
            Html::Escape(today + " " + MarkOf(sales)) + "\" data-src=\"" + Html::Escape(markUrl) +
            "\">Shown as of " + Html::Escape(today) + " " +
            [&] {
                // The clock time of context.Now in the server's local zone, as HH:MM:SS.
                std::tm local{};
                localtime_r(&context.Now, &local);
                char text[16];
                std::strftime(text, sizeof text, "%H:%M:%S", &local);
                return std::string(text);
            }() +
            "; the page follows new sales by itself.</p>";
    return HtmlPage(context, "Today", "today", body, "/static/today.js");
}

WebResponse TodayMark(const PageContext& context) {
    if (auto refused = RefuseOtherParams(context, {"station"})) return *refused;
    std::string station;
    if (auto refused = StationParam(context, station)) return *refused;
    // Reads only today. The mark needs neither last week nor the hours.
    auto now = ReadDay(context, context.Today(), station);
    WebResponse response;
    response.ContentType = "text/plain; charset=utf-8";
    // An error comes back as a 503 with the history's message as plain text.
    if (auto* error = std::get_if<std::string>(&now)) {
        response.Status = 503;
        response.Body = *error;
        return response;
    }
    // The day in the mark too: the page of yesterday reloads after midnight.
    response.Body = context.Today() + " " + MarkOf(std::get<DaySales>(now));
    return response;
}
