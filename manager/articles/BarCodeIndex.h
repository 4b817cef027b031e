#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class DbfFile;

// The bar-code key of the table in memory: code -> the lowest record number
// that carries it among the rows not deleted. Open addressing over record
// numbers; the codes themselves stay in the records.
class BarCodeIndex {
  public:
    BarCodeIndex(const DbfFile& file, std::size_t field) : file_(&file), field_(field) {}

    // Every visible row of the file.
    void Build();
    std::optional<uint32_t> Find(std::string_view code) const;
    // Adds a row; a code already held by a lower record keeps that record.
    void Add(uint32_t record);
    // The row no longer answers for `code` (deleted, or its code changed):
    // the next lowest visible row with that code takes over, if any.
    void Remove(std::string_view code, uint32_t record);
    std::size_t Size() const { return used_; }

  private:
    static constexpr uint32_t Empty = UINT32_MAX;
    std::string_view KeyOf(uint32_t record) const;
    std::size_t SlotOf(std::string_view code) const;
    void Grow();
    void Place(uint32_t record);
    void EraseSlot(std::size_t slot);

    const DbfFile* file_;
    std::size_t field_;
    std::vector<uint32_t> slots_;
    std::size_t used_ = 0;
};
