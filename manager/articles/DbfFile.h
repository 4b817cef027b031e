#pragma once

#include "articles/DbfHeader.h"
#include "articles/DiskLayer.h"
#include "common/FileError.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// An existing dBASE table held whole in memory and written back record by
// record. The file stays a valid table at every instant: a record is written
// in place (synced, or left to a later Flush when a journal line already
// holds it); an appended record and its end mark are synced before the
// header counts them. Record numbers count from 0 and never change (the
// file is never packed), so they serve as bookmarks.
//
// The file is locked (advisory, exclusive) for as long as it is open: a second
// station on the same table is refused instead of writing over this one.
class DbfFile {
  public:
    // `disk` null: the system's writes. `readOnly`: opened for reading only
    // and without the lock, for a reader beside the station that holds it.
    static std::variant<std::unique_ptr<DbfFile>, FileError>
    Open(const std::string& path, DiskLayer* disk = nullptr, bool readOnly = false);
    ~DbfFile();
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;

    const std::string& Path() const { return path_; }
    const DbfHeader& Header() const { return header_; }
    uint32_t RecordCount() const { return header_.RecordCount; }
    const DbfField& FieldAt(std::size_t field) const { return header_.Fields[field]; }
    std::size_t FieldCount() const { return header_.Fields.size(); }

    // The whole record, its deletion mark first.
    std::string_view Record(uint32_t record) const {
        return {records_.data() + static_cast<std::size_t>(record) * header_.RecordLength,
                header_.RecordLength};
    }
    std::string_view Field(uint32_t record, std::size_t field) const {
        return FieldIn(Record(record), field);
    }
    // A field of a record's bytes that are not (yet) in the table.
    std::string_view FieldIn(std::string_view recordBytes, std::size_t field) const {
        const DbfField& f = header_.Fields[field];
        return recordBytes.substr(static_cast<std::size_t>(f.Offset),
                                  static_cast<std::size_t>(f.Width));
    }
    bool IsDeleted(uint32_t record) const { return Record(record)[0] == '*'; }

    // Puts a whole record in place and waits for the disk; the header date
    // follows on the first write of a day.
    std::optional<FileError> WriteRecord(uint32_t record, std::string_view bytes,
                                         const DbfDate& today);
    // Puts a whole record in place without waiting for the disk: the caller
    // holds the change elsewhere (the sales journal) until Flush. The record
    // counts as written in memory even when the write fails: Flush writes
    // it again.
    std::optional<FileError> PutRecord(uint32_t record, std::string_view bytes,
                                       const DbfDate& today);
    // Writes again what PutRecord could not write, then waits for the disk.
    std::optional<FileError> Flush();
    // Refuses when another program changed the record count or cut the
    // file while the station had it open.
    std::optional<FileError> CheckUnchanged() const;
    // Adds a record after the counted ones; returns its number.
    std::variant<uint32_t, FileError> AppendRecord(std::string_view bytes, const DbfDate& today);
    // Many records at once, each given whole: records below the count in
    // place, the others appended so that the table then counts `newCount`
    // (they must fill every number from the count up to it). One wait for
    // the disk for all the records, then the header with the new count and
    // its own wait, so a crash leaves the old count or the new, never a
    // count of records that are not there.
    std::optional<FileError>
    WriteRecords(const std::vector<std::pair<uint32_t, std::string>>& writes, uint32_t newCount,
                 const DbfDate& today);
    // Header byte 28 to 0: other programs then open the table without its
    // production index instead of trusting an index that no longer matches.
    std::optional<FileError> ClearMdxFlag();

  private:
    DbfFile(std::string path, int fd, DiskLayer& disk);
    std::optional<FileError> Load();
    std::optional<FileError> Write(std::string_view bytes, uint64_t offset) const;
    std::optional<FileError> Sync() const;
    FileError Error(std::string message) const { return FileError{path_, 0, std::move(message)}; }

    std::string path_;
    int fd_ = -1;
    DiskLayer& disk_;
    DbfHeader header_;
    std::string records_;
    // Records PutRecord could not write, and whether the header's date is
    // still to be written.
    std::set<uint32_t> unwritten_;
    bool dateUnwritten_ = false;
};
