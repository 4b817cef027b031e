#pragma once

#include "edit/FieldRule.h"
#include "edit/StoreField.h"

#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// One column of a table editor whose rows are records of one kind (the
// departments, the PLUs): how its edit shows the stored value, and how a text
// that has passed the column's rule goes back into the record.
template <typename Record> struct RecordColumn {
    std::string (*shown)(const Record& record);
    // True when the record changed.
    bool (*store)(Record& record, std::string_view text, int width);
};

namespace RecordColumns {

template <typename> struct MemberOf;
template <typename Record, typename Value> struct MemberOf<Value Record::*> {
    using type = Record;
};
template <auto Member> using RecordOf = typename MemberOf<decltype(Member)>::type;

// Text kept as typed, cut to the column's width.
template <auto Member> constexpr RecordColumn<RecordOf<Member>> Text() {
    using Record = RecordOf<Member>;
    return {[](const Record& r) { return std::string(r.*Member); },
            [](Record& r, std::string_view text, int width) {
                return StoreText(r.*Member, text, width);
            }};
}

// A whole number as typed.
template <auto Member> constexpr RecordColumn<RecordOf<Member>> Number() {
    using Record = RecordOf<Member>;
    return {[](const Record& r) { return std::to_string(r.*Member); },
            [](Record& r, std::string_view text, int) {
                return StoreNumber(r.*Member, *WholeNumber(text));
            }};
}

// A code the register holds counted from 0 and the operator counts from 1.
template <auto Member> constexpr RecordColumn<RecordOf<Member>> CountedFromOne() {
    using Record = RecordOf<Member>;
    return {[](const Record& r) { return std::to_string(r.*Member + 1); },
            [](Record& r, std::string_view text, int) {
                return StoreNumber(r.*Member, *WholeNumber(text) - 1);
            }};
}

// A check box: any stored value but 0 shows as ticked.
template <auto Member> constexpr RecordColumn<RecordOf<Member>> Flag() {
    using Record = RecordOf<Member>;
    return {[](const Record& r) { return std::string(r.*Member ? "1" : "0"); },
            [](Record& r, std::string_view text, int) {
                return StoreNumber(r.*Member, *WholeNumber(text));
            }};
}

} // namespace RecordColumns

// The shown text of column `column` (from 1) of the record; empty for a
// column the table does not have.
template <typename Record>
std::string ShownColumn(std::span<const RecordColumn<std::type_identity_t<Record>>> columns,
                        const Record& record, int column) {
    if (column < 1 || column > static_cast<int>(columns.size())) return {};
    return columns[static_cast<size_t>(column - 1)].shown(record);
}

// Checks text against the column's rule and, when it passes and differs from
// what the record holds, stores it and sets `modified`.
template <typename Record>
EditOutcome CommitColumn(std::span<const RecordColumn<std::type_identity_t<Record>>> columns,
                         Record& record, int column, const FieldRule& rule, std::string_view text,
                         bool& modified) {
    if (column < 1 || column > static_cast<int>(columns.size()) || !FieldAccepts(rule, text))
        return EditOutcome::Invalid;
    if (!columns[static_cast<size_t>(column - 1)].store(record, text, rule.width))
        return EditOutcome::Unchanged;
    modified = true;
    return EditOutcome::Stored;
}
