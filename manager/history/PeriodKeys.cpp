#include "history/PeriodKeys.h"

#include <charconv>
#include <cstdio>

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct CivilDate {
    int64_t Year;
    unsigned Month, Day;
};

CivilDate CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

int64_t YearOfDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

bool ReadNumber(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool ReadDate(std::string_view text, int& year, int& month, int& day) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    if (!ReadNumber(text.substr(0, 4), year) || !ReadNumber(text.substr(5, 2), month) ||
        !ReadNumber(text.substr(8, 2), day))
        return false;
    static constexpr int Lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    const int length = Lengths[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
    return day <= length;
}

} // namespace

bool IsIsoDate(std::string_view text) {
    int year = 0, month = 0, day = 0;
    return ReadDate(text, year, month, day);
}

namespace {

// "YYYY" of a year of up to four digits into `text`; false for another.
bool FourDigits(int64_t year, char* text) {
    if (year < 0 || year > 9999) return false;
    for (int i = 3; i >= 0; --i, year /= 10)
        text[i] = static_cast<char>('0' + year % 10);
    return true;
}

void TwoDigits(unsigned value, char* text) {
    text[0] = static_cast<char>('0' + value / 10 % 10);
    text[1] = static_cast<char>('0' + value % 10);
}

} // namespace

std::optional<PeriodKeys> PeriodKeysOf(std::string_view stamp) {
    int year = 0, month = 0, day = 0, hour = 0;
    if (stamp.size() < 13 || stamp[10] != 'T' || !ReadDate(stamp.substr(0, 10), year, month, day) ||
        !ReadNumber(stamp.substr(11, 2), hour) || hour > 23)
        return std::nullopt;
    return PeriodKeysOfDayNumber(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)), hour);
}

PeriodKeys PeriodKeysOfDayNumber(int64_t days, int hour) {
    PeriodKeys keys;
    const CivilDate date = CivilFromDays(days);
    char text[48];
    if (FourDigits(date.Year, text)) {
        text[4] = '-';
        TwoDigits(date.Month, text + 5);
        text[7] = '-';
        TwoDigits(date.Day, text + 8);
        keys.Day.assign(text, 10);
    } else {
        keys.Day = DateOfDayNumber(days);
    }
    keys.Month = keys.Day.substr(0, keys.Day.size() - 3);
    keys.Year = keys.Day.substr(0, keys.Day.size() - 6);
    keys.Hour = hour;
    // 1970-01-01 was a Thursday.
    keys.Weekday = static_cast<int>(((days + 3) % 7 + 7) % 7) + 1;
    const int64_t thursday = days + (4 - keys.Weekday);
    const int64_t weekYear = YearOfDays(thursday);
    const int64_t week = (thursday - DaysFromCivil(weekYear, 1, 1)) / 7 + 1;
    if (FourDigits(weekYear, text)) {
        text[4] = '-';
        text[5] = 'W';
        TwoDigits(static_cast<unsigned>(week), text + 6);
        keys.Week.assign(text, 8);
    } else {
        std::snprintf(text, sizeof text, "%04lld-W%02lld", static_cast<long long>(weekYear),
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
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const bool clock =
        (stamp.size() == 19 || stamp.size() == 25) && stamp[10] == 'T' && stamp[13] == ':' &&
        stamp[16] == ':' && ReadDate(stamp.substr(0, 10), year, month, day) && year >= 1970 &&
        Digits(stamp.substr(11, 2)) && Digits(stamp.substr(14, 2)) && Digits(stamp.substr(17, 2)) &&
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
    if (!clock || (stamp.size() == 25 && !zone)) {
        parts.Text = std::string(stamp);
        return parts;
    }
    parts.Time =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
        hour * 3600 + minute * 60 + second;
    if (zone) parts.Zone = (stamp[19] == '-' ? -1 : 1) * (zoneHours * 60 + zoneMinutes);
    return parts;
}

std::optional<int64_t> CodeNumber(std::string_view code) {
    if (code.empty() || code.size() > 18 || !Digits(code) || (code[0] == '0' && code.size() > 1))
        return std::nullopt;
    int64_t number = 0;
    std::from_chars(code.data(), code.data() + code.size(), number);
    return number;
}

std::string LocalStamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string result(text, length);
    if (result.size() >= 5) result.insert(result.size() - 2, ":");
    return result;
}

std::optional<int64_t> DayNumber(std::string_view date) {
    int year = 0, month = 0, day = 0;
    if (!ReadDate(date, year, month, day)) return std::nullopt;
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}

std::string DateOfDayNumber(int64_t days) {
    const CivilDate date = CivilFromDays(days);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(date.Year),
                  date.Month, date.Day);
    return text;
}
