/*
 * Builds, reads and dates the lines of the hash-chained audit log. Unhashed writes the members as
 * JSON in a fixed order. Line appends a SHA-256 over that prefix, while StoredLine appends the
 * hash the entry already carries. ExpectedHash recomputes the hash from a stored line, so a reader
 * can compare it with the hash Parse read. When turns the local time with its offset back into
 * epoch seconds.
 */
#include "audit/AuditEntry.h"

#include "audit/JsonText.h"
#include "audit/Sha256.h"
#include "common/CalendarText.h"
#include "common/Utf8Text.h"

#include <charconv>
#include <cstdio>
#include <initializer_list>

namespace {

// Line writes this text and ExpectedHash searches for it from the end, so both must use the same
// bytes or no stored line would ever verify.
constexpr std::string_view HashMember = ",\"hash\":\"";

// Reads exactly count characters at at as one number. It gives nullopt when the text is too short
// or the characters do not all read as the number, so "2026-05-03" at 0 with count 4 gives 2026.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + count, value);
    if (error != std::errc() || end != text.data() + at + count) return std::nullopt;
    return value;
}

} // namespace

// Sixty-four zeros, the length of a hex SHA-256.
const std::string AuditEntry::GenesisHash(64, '0');

void AuditEntry::MakeUtf8() {
    for (std::string* field :
         {&Time, &User, &Station, &Program, &Action, &Ecr, &Details, &Previous, &Hash})
        *field = AsUtf8(*field);
}

// The member order and names fix the hashed bytes: changing either changes every hash, and old
// lines would no longer verify.
std::string AuditEntry::Unhashed() const {
    return "{\"seq\":" + std::to_string(Sequence) + ",\"time\":" + JsonText::Quote(Time) +
           ",\"user\":" + JsonText::Quote(User) + ",\"station\":" + JsonText::Quote(Station) +
           ",\"program\":" + JsonText::Quote(Program) + ",\"action\":" + JsonText::Quote(Action) +
           ",\"ecr\":" + JsonText::Quote(Ecr) + ",\"details\":" + JsonText::Quote(Details) +
           ",\"prev\":" + JsonText::Quote(Previous);
}

std::string AuditEntry::Line() const {
    const std::string line = Unhashed();
    const std::string hash = Sha256::Hex(line);
    return line + std::string(HashMember) + hash + "\"}";
}

std::string AuditEntry::StoredLine() const {
    return Unhashed() + ",\"hash\":" + JsonText::Quote(Hash) + "}";
}

std::optional<std::string> AuditEntry::ExpectedHash(std::string_view line) {
    const std::size_t at = line.rfind(HashMember);
    // 64 hex digits, the closing quote and brace end the line.
    if (at == std::string_view::npos || line.size() != at + HashMember.size() + 66 ||
        line.substr(line.size() - 2) != "\"}")
        return std::nullopt;
    // The prefix before the comma is exactly what Unhashed produced when the line was written.
    return Sha256::Hex(line.substr(0, at));
}

std::optional<AuditEntry> AuditEntry::Parse(std::string_view line) {
    const auto members = JsonText::ParseFlatObject(line);
    if (!members) return std::nullopt;
    const auto text = [&](const char* name) -> std::optional<std::string> {
        const auto found = members->find(name);
        if (found == members->end()) return std::nullopt;
        return found->second;
    };
    AuditEntry entry;
    const auto sequence = text("seq");
    if (!sequence) return std::nullopt;
    const auto [end, error] =
        std::from_chars(sequence->data(), sequence->data() + sequence->size(), entry.Sequence);
    // The sequence must read whole, so "12x" is refused.
    if (error != std::errc() || end != sequence->data() + sequence->size()) return std::nullopt;
    std::string* fields[] = {&entry.Time,    &entry.User,     &entry.Station,
                             &entry.Program, &entry.Action,   &entry.Ecr,
                             &entry.Details, &entry.Previous, &entry.Hash};
    const char* names[] = {"time", "user",    "station", "program", "action",
                           "ecr",  "details", "prev",    "hash"};
    // A missing member makes the line no entry, while members beyond these are ignored.
    for (std::size_t i = 0; i < std::size(names); ++i) {
        auto value = text(names[i]);
        if (!value) return std::nullopt;
        *fields[i] = std::move(*value);
    }
    return entry;
}

std::string AuditEntry::TimeText(std::time_t when) {
    return LocalStampText(when);
}

std::optional<std::time_t> AuditEntry::When() const {
    // YYYY-MM-DDTHH:MM:SS+HH:MM
    const std::string_view t = Time;
    if (t.size() != 25 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
        t[16] != ':' || (t[19] != '+' && t[19] != '-') || t[22] != ':')
        return std::nullopt;
    const auto year = Digits(t, 0, 4), month = Digits(t, 5, 2), day = Digits(t, 8, 2);
    const auto hour = Digits(t, 11, 2), minute = Digits(t, 14, 2), second = Digits(t, 17, 2);
    const auto offsetHours = Digits(t, 20, 2), offsetMinutes = Digits(t, 23, 2);
    if (!year || !month || !day || !hour || !minute || !second || !offsetHours || !offsetMinutes)
        return std::nullopt;
    std::tm utc{};
    utc.tm_year = *year - 1900;
    utc.tm_mon = *month - 1;
    utc.tm_mday = *day;
    utc.tm_hour = *hour;
    utc.tm_min = *minute;
    utc.tm_sec = *second;
    // For "+02:00" the offset is 7200, so 10:15:02 local becomes 08:15:02 UTC. timegm reads the
    // fields as UTC, which is why the offset is subtracted afterwards.
    const long offset = (*offsetHours * 3600L + *offsetMinutes * 60L) * (t[19] == '-' ? -1 : 1);
    return ::timegm(&utc) - offset;
}
