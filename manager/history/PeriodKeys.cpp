/*
 * Reads and writes the local time stamps and dates the archive keeps. It gives the period keys of
 * a stamp or of a day number, splits a stamp into clock seconds and an offset or keeps it as text,
 * and turns numeric article codes into numbers. Calendar arithmetic goes through ReadIsoDate,
 * DayNumberOf and DateOfDays. Years 0 to 9999 are written digit by digit; other years fall back to
 * the library's formatting.
 */
#include "history/PeriodKeys.h"

#include "common/CalendarText.h"

#include <charconv>
#include <cstdio>

namespace {

using namespace std::chrono;

// Succeeds only when the whole text is the number, so "1x" fails. from_chars accepts a leading
// '-', which is why SplitStamp checks Digits first.
bool ReadNumber(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

bool IsIsoDate(std::string_view text) {
    return ReadIsoDate(text).has_value();
}

namespace {

// "YYYY" of a year of up to four digits into `text`; false for another.
bool FourDigits(int64_t year, char* text) {
    // A year outside 0..9999 returns false, and the caller formats that year another way.
    if (year < 0 || year > 9999) return false;
    for (int i = 3; i >= 0; --i, year /= 10)
        text[i] = static_cast<char>('0' + year % 10);
    return true;
}

void TwoDigits(unsigned value, char* text) {
    // Writes only the last two decimal digits; the months, days and ISO weeks written here stay
    // below 100.
    text[0] = static_cast<char>('0' + value / 10 % 10);
    text[1] = static_cast<char>('0' + value % 10);
}

} // namespace

std::optional<PeriodKeys> PeriodKeysOf(std::string_view stamp) {
    int hour = 0;
    // Needs at least "YYYY-MM-DDTHH". Minutes, seconds and any offset are not read:
    // "2026-12-13T10:15:02+01:00" gives hour 10.
    if (stamp.size() < 13 || stamp[10] != 'T') return std::nullopt;
    const auto date = ReadIsoDate(stamp.substr(0, 10));
    if (!date || !ReadNumber(stamp.substr(11, 2), hour) || hour > 23) return std::nullopt;
    return PeriodKeysOfDayNumber(DayNumberOf(*date), hour);
}

PeriodKeys PeriodKeysOfDayNumber(int64_t days, int hour) {
    PeriodKeys keys;
    const year_month_day date = DateOfDays(days);
    char text[48];
    if (FourDigits(static_cast<int>(date.year()), text)) {
        text[4] = '-';
        TwoDigits(static_cast<unsigned>(date.month()), text + 5);
        text[7] = '-';
        TwoDigits(static_cast<unsigned>(date.day()), text + 8);
        keys.Day.assign(text, 10);
    } else {
        keys.Day = IsoDateText(date);
    }
    // Month and Year are cut from the end of Day, so they hold for a Day longer than ten
    // characters too: "2026-12-13" gives "2026-12" and "2026".
    keys.Month = keys.Day.substr(0, keys.Day.size() - 3);
    keys.Year = keys.Day.substr(0, keys.Day.size() - 6);
    keys.Hour = hour;
    // iso_encoding numbers the days 1 for Monday to 7 for Sunday, the range Weekday promises.
    keys.Weekday = static_cast<int>(weekday(sys_days(std::chrono::days(days))).iso_encoding());
    // The ISO week's year is the year of its Thursday.
    const int64_t thursday = days + (4 - keys.Weekday);
    const year weekYear = DateOfDays(thursday).year();
    const int64_t week = (thursday - DayNumberOf(weekYear / January / 1)) / 7 + 1;
    if (FourDigits(static_cast<int>(weekYear), text)) {
        text[4] = '-';
        text[5] = 'W';
        TwoDigits(static_cast<unsigned>(week), text + 6);
        keys.Week.assign(text, 8);
    } else {
        std::snprintf(text, sizeof text, "%04d-W%02lld", static_cast<int>(weekYear),
                      static_cast<long long>(week));
        keys.Week = text;
    }
    return keys;
}

namespace {

bool Digits(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

StampParts SplitStamp(std::string_view stamp) {
    StampParts parts;
    int hour = 0, minute = 0, second = 0;
    // Either 19 characters, with no offset, or 25, ending in "+HH:MM" or "-HH:MM".
    const bool shape = (stamp.size() == 19 || stamp.size() == 25) && stamp[10] == 'T' &&
                       stamp[13] == ':' && stamp[16] == ':';
    const auto date = shape ? ReadIsoDate(stamp.substr(0, 10)) : std::nullopt;
    // Digits is checked before ReadNumber, so a field such as "-1" is refused. Years before 1970
    // fail here and are kept as text.
    const bool clock =
        date && date->year() >= year(1970) && Digits(stamp.substr(11, 2)) &&
        Digits(stamp.substr(14, 2)) && Digits(stamp.substr(17, 2)) &&
        ReadNumber(stamp.substr(11, 2), hour) && ReadNumber(stamp.substr(14, 2), minute) &&
        ReadNumber(stamp.substr(17, 2), second) && hour <= 23 && minute <= 59 && second <= 59;
    int zoneHours = 0, zoneMinutes = 0;
    const bool zone = stamp.size() == 25 && (stamp[19] == '+' || stamp[19] == '-') &&
                      stamp[22] == ':' && Digits(stamp.substr(20, 2)) &&
                      Digits(stamp.substr(23, 2)) && ReadNumber(stamp.substr(20, 2), zoneHours) &&
                      ReadNumber(stamp.substr(23, 2), zoneMinutes) && zoneHours <= 23 &&
                      zoneMinutes <= 59 &&
                      // "-00:00" would come back as "+00:00".
                      (stamp[19] == '+' || zoneHours + zoneMinutes > 0);
    // A stamp of any other shape is kept whole in Text, with Time and Zone left empty.
    if (!clock || (stamp.size() == 25 && !zone)) {
        parts.Text = std::string(stamp);
        return parts;
    }
    // "1970-01-02T01:00:00" gives 1 * 86400 + 3600 = 90000. An offset "-05:30" gives Zone -330.
    parts.Time = DayNumberOf(*date) * 86400 + hour * 3600 + minute * 60 + second;
    if (zone) parts.Zone = (stamp[19] == '-' ? -1 : 1) * (zoneHours * 60 + zoneMinutes);
    return parts;
}

std::optional<int64_t> CodeNumber(std::string_view code) {
    // Up to 18 digits always fit in int64, so from_chars cannot overflow. A leading zero is
    // refused so that a code like "007" stays text and comes back unchanged; "0" alone is a
    // number.
    if (code.empty() || code.size() > 18 || !Digits(code) || (code[0] == '0' && code.size() > 1))
        return std::nullopt;
    int64_t number = 0;
    std::from_chars(code.data(), code.data() + code.size(), number);
    return number;
}

std::string LocalStamp(std::time_t when) {
    return LocalStampText(when);
}

std::optional<int64_t> DayNumber(std::string_view date) {
    const auto read = ReadIsoDate(date);
    if (!read) return std::nullopt;
    return DayNumberOf(*read);
}

std::string DateOfDayNumber(int64_t days) {
    return IsoDateText(DateOfDays(days));
}
