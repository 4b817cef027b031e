/*
 * Keeps a code-to-record map of the table in memory: an open-addressed table with linear probing
 * whose slots hold record numbers only, so every probe reads the code back from the record through
 * KeyOf. The slot count is a power of two and is kept at least twice the number of entries, so a
 * probe always reaches an empty slot. Build fills it from every row, and Add, Remove and Find
 * follow the rows' edits. When several rows share a code, the slot keeps the lowest record.
 */
#include "articles/BarCodeIndex.h"

#include "articles/DbfFile.h"
#include "articles/DbfValue.h"

namespace {

uint64_t Hash(std::string_view key) {
    uint64_t hash = 1469598103934665603ULL;
    for (char c : key) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ULL;
    }
    // Folds the high bits into the low ones, which are the only bits the slot mask keeps.
    return hash ^ (hash >> 29);
}

} // namespace

std::string_view BarCodeIndex::KeyOf(uint32_t record) const {
    return TrimField(file_->Field(record, field_));
}

// The slot that holds `code`, or the empty slot where it would go.
std::size_t BarCodeIndex::SlotOf(std::string_view code) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = Hash(code) & mask;
    while (slots_[slot] != Empty && KeyOf(slots_[slot]) != code)
        slot = (slot + 1) & mask;
    return slot;
}

void BarCodeIndex::Build() {
    const uint32_t count = file_->RecordCount();
    std::size_t size = 16;
    // The mask in SlotOf needs a power of two: for 100 records, 16 doubles up to 256, the first
    // one not below 200.
    while (size < static_cast<std::size_t>(count) * 2)
        size *= 2;
    slots_.assign(size, Empty);
    used_ = 0;
    for (uint32_t record = 0; record < count; ++record)
        Add(record);
}

std::optional<uint32_t> BarCodeIndex::Find(std::string_view code) const {
    code = TrimField(code);
    // An index that was never built has no slots, and its mask would wrap below zero.
    if (code.empty() || slots_.empty()) return std::nullopt;
    const uint32_t record = slots_[SlotOf(code)];
    if (record == Empty) return std::nullopt;
    return record;
}

void BarCodeIndex::Add(uint32_t record) {
    if (file_->IsDeleted(record) || KeyOf(record).empty()) return;
    // Grows before the entry would fill more than half the slots, so probing always ends.
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    Place(record);
}

void BarCodeIndex::Place(uint32_t record) {
    const std::size_t slot = SlotOf(KeyOf(record));
    if (slots_[slot] == Empty) {
        slots_[slot] = record;
        ++used_;
    } else if (record < slots_[slot]) {
        slots_[slot] = record;
    }
}

void BarCodeIndex::Grow() {
    std::vector<uint32_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Empty);
    used_ = 0;
    for (uint32_t record : old)
        if (record != Empty) Place(record);
}

void BarCodeIndex::Remove(std::string_view code, uint32_t record) {
    code = TrimField(code);
    if (code.empty() || slots_.empty()) return;
    // SlotOf compares the codes read from the records, so the row must still hold `code` when this
    // runs; a row that does not answer for the code leaves the index as it is.
    const std::size_t slot = SlotOf(code);
    if (slots_[slot] != record) return;
    EraseSlot(slot);
    // Duplicates are rare and removals are the operator's: a scan is enough.
    for (uint32_t other = 0; other < file_->RecordCount(); ++other)
        if (other != record && !file_->IsDeleted(other) && KeyOf(other) == code) {
            Place(other);
            break;
        }
}

// Linear probing: close the gap by moving back the entries that would no
// longer be found across it.
void BarCodeIndex::EraseSlot(std::size_t slot) {
    const std::size_t mask = slots_.size() - 1;
    slots_[slot] = Empty;
    --used_;
    std::size_t next = (slot + 1) & mask;
    while (slots_[next] != Empty) {
        const std::size_t home = Hash(KeyOf(slots_[next])) & mask;
        // An entry moves back into the gap only when its home slot is not cyclically after the gap
        // and up to `next`; the second form covers a probe run that wrapped past the end.
        const bool movable =
            slot <= next ? (home <= slot || home > next) : (home <= slot && home > next);
        if (movable) {
            slots_[slot] = slots_[next];
            slots_[next] = Empty;
            slot = next;
        }
        next = (next + 1) & mask;
    }
}
