// Sales the registers made that the disk would not take. The register has
// sold the item before the station books it, so a booking refused by a full
// or failing disk is not dropped: it waits in memory, in order, is said to
// the operator, and is written as soon as the disk takes it. A station that
// closes first leaves them in a small file for its next opening.
#include "articles/ArticleTable.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// "sale on register 1, code 12345, qty 1.5, amount 225"
std::string SaleText(const PendingSale& sale) {
    return std::string(sale.Void ? "void" : "sale") + " on register " + std::to_string(sale.Ecr) +
           ", code " + sale.Code + ", qty " + NumberText(sale.Quantity.Value()) + ", amount " +
           std::to_string(sale.Amount);
}

std::string CountText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " sale" : " sales");
}

std::string Are(std::size_t count) {
    return count == 1 ? " is" : " are";
}

// One line a sale: "sale register=1 record=4 code=1002 qty=3/2 amount=500
// at=1765630000".
std::string PendingLine(const PendingSale& sale) {
    // The quantity is written as numerator/denominator rather than through Value(), so a quantity
    // such as 3/2 or 1005/1000 reads back exactly.
    return std::string(sale.Void ? "void" : "sale") + " register=" + std::to_string(sale.Ecr) +
           " record=" + std::to_string(sale.Record) + " code=" + sale.Code +
           " qty=" + std::to_string(sale.Quantity.Numerator()) + "/" +
           std::to_string(sale.Quantity.Denominator()) + " amount=" + std::to_string(sale.Amount) +
           " at=" + std::to_string(sale.At) + "\n";
}

// The whole text must be consumed: "12x" fails, and an empty text fails too.
template <typename Number> bool ReadNumber(std::string_view text, Number& value) {
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    return read.ec == std::errc() && read.ptr == text.data() + text.size();
}

// Unknown keys are skipped without being counted. Each recognised key adds one to found, so a line
// needs at least six of them and a non-empty code.
std::optional<PendingSale> ParsePendingLine(const std::string& line) {
    std::istringstream words(line);
    std::string kind, word;
    words >> kind;
    if (kind != "sale" && kind != "void") return std::nullopt;
    PendingSale sale;
    sale.Void = kind == "void";
    int64_t numerator = 0, denominator = 0;
    int found = 0;
    while (words >> word) {
        const auto equals = word.find('=');
        if (equals == std::string::npos) return std::nullopt;
        const std::string_view key = std::string_view(word).substr(0, equals);
        const std::string_view value = std::string_view(word).substr(equals + 1);
        bool good = true;
        if (key == "register") {
            good = ReadNumber(value, sale.Ecr);
        } else if (key == "record") {
            good = ReadNumber(value, sale.Record);
        } else if (key == "code") {
            sale.Code = value;
        } else if (key == "qty") {
            const auto slash = value.find('/');
            good = slash != std::string_view::npos &&
                   ReadNumber(value.substr(0, slash), numerator) &&
                   ReadNumber(value.substr(slash + 1), denominator);
        } else if (key == "amount") {
            good = ReadNumber(value, sale.Amount);
        } else if (key == "at") {
            good = ReadNumber(value, sale.At);
        } else {
            continue;
        }
        if (!good) return std::nullopt;
        ++found;
    }
    if (found < 6 || sale.Code.empty()) return std::nullopt;
    // A denominator of 0 or below, read from the file, gives a quantity that cannot be booked
    // rather than a rejected line.
    sale.Quantity = SaleQuantity::Ratio(numerator, denominator);
    return sale;
}

// Written whole or not at all: beside, synced, renamed. The error text, or
// empty.
std::string WriteWhole(const std::string& path, const std::string& text) {
    const std::string part = path + ".part";
    // O_TRUNC drops whatever a failed earlier attempt left in the .part file.
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
    if (fd < 0) return std::strerror(errno);
    std::size_t put = 0;
    int error = 0;
    while (put < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + put, text.size() - put);
        if (wrote < 0 && errno == EINTR) continue;
        // A write that returns 0 would loop forever, so it is treated as a full disk.
        if (wrote <= 0) {
            error = wrote < 0 ? errno : ENOSPC;
            break;
        }
        put += static_cast<std::size_t>(wrote);
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    // The rename comes only after the fsync and close succeed, so path holds either its old text
    // or the new text whole, never part of it.
    if (error == 0 && std::rename(part.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(part.c_str());
        return std::strerror(error);
    }
    return {};
}

} // namespace

std::string ArticleTable::PendingFallbackPath() const {
    std::error_code error;
    std::string folder = pendingFallbackDir_;
    if (folder.empty()) folder = std::filesystem::temp_directory_path(error).string();
    if (folder.empty()) folder = "/tmp";
    // Each table gets its own file: /data/art.dbf becomes "vemo-pending_data_art.dbf" in the
    // chosen folder. The error from absolute() is not checked.
    std::string name = std::filesystem::absolute(Path(), error).lexically_normal().string();
    for (char& c : name)
        if (c == '/') c = '_';
    return (std::filesystem::path(folder) / ("vemo-pending" + name)).string();
}

SaleBooking ArticleTable::KeepPending(SaleBooking booking, const SaleQuantity& qty, int ecr,
                                      const std::string& why) {
    booking.Pending = true;
    // A pending booking has written nothing, so it carries no after-figures.
    booking.After = {};
    // The sale is stamped with the injected clock when one is set, else with the system time.
    PendingSale sale{booking.Record,
                     booking.Code,
                     qty,
                     ecr,
                     booking.Void,
                     booking.Amount,
                     now_ ? now_() : std::time(nullptr)};
    pending_.push_back(sale);
    Note("Not booked yet, kept until the disk takes it (" + why + "): " + SaleText(sale) + "; " +
         CountText(pending_.size()) + " waiting");
    return booking;
}

std::variant<SaleBooking, FileError>
ArticleTable::BookAnswered(uint32_t record, const SaleQuantity& qty, int ecr, bool reverse) {
    // Sales already waiting are tried first, so that this sale cannot reach the disk before them.
    if (!pending_.empty()) BookPendingSales();
    if (!pending_.empty()) {
        // Behind the sales already waiting, in the order they were made.
        auto checked = Book(record, qty, ecr, reverse, BookMode::Check);
        if (auto* error = std::get_if<FileError>(&checked)) return *error;
        return KeepPending(std::get<SaleBooking>(std::move(checked)), qty, ecr,
                           CountText(pending_.size()) + " before it still waiting");
    }
    SaleBooking unwritten;
    bool diskRefused = false;
    // unwritten receives the booking as it would have been written, and diskRefused tells a
    // refusing disk apart from any other error.
    auto written = Book(record, qty, ecr, reverse, BookMode::Write, &unwritten, &diskRefused);
    // This covers both a booking that succeeded and an error no disk could change; both go back as
    // they are.
    if (!diskRefused) return written;
    return KeepPending(std::move(unwritten), qty, ecr, std::get<FileError>(written).Message);
}

void ArticleTable::BookPendingSales() {
    const std::size_t waiting = pending_.size();
    // The queue stops at the first sale the disk refuses, so the order of the waiting sales is
    // kept.
    while (!pending_.empty()) {
        const PendingSale& sale = pending_.front();
        bool diskRefused = false;
        auto written = Book(sale.Record, sale.Quantity, sale.Ecr, sale.Void, BookMode::Write,
                            nullptr, &diskRefused);
        if (diskRefused) break;
        if (auto* error = std::get_if<FileError>(&written)) {
            // Nothing that a disk could change: the operator books it by hand.
            Note("Could not be booked (" + error->Message + "): " + SaleText(sale));
        } else {
            // Sales booked late are collected in late_ with their register.
            late_.push_back({sale.Ecr, std::get<SaleBooking>(std::move(written))});
        }
        pending_.pop_front();
    }
    // waiting is the count before this pass, so this note comes only when a non-empty queue was
    // emptied by this call.
    if (waiting > 0 && pending_.empty())
        Note("The disk takes bookings again: " + CountText(waiting) + " kept meanwhile" +
             Are(waiting) + " booked");
}

// This gives an error while sales still wait after one more try to book them, so a write that
// follows cannot overtake them.
std::optional<FileError> ArticleTable::PendingFirst() {
    if (pending_.empty()) return std::nullopt;
    BookPendingSales();
    if (pending_.empty()) return std::nullopt;
    return Error("nothing was written: " + CountText(pending_.size()) +
                 " made by the registers wait for the disk to take them first");
}

void ArticleTable::KeepPendingSales() {
    if (pending_.empty()) return;
    BookPendingSales();
    if (pending_.empty()) return;
    std::string text;
    for (const PendingSale& sale : pending_)
        text += PendingLine(sale);
    std::string where = PendingPath();
    // The table's own pending file is tried first, then the fallback path. where ends up naming
    // whichever file holds the sales, and why stays non-empty only when both writes failed.
    std::string why = WriteWhole(where, text);
    if (!why.empty()) {
        const std::string fallback = PendingFallbackPath();
        const std::string whyFallback = WriteWhole(fallback, text);
        if (whyFallback.empty()) {
            Note(PendingPath() + " could not be written (" + why + ")");
            where = fallback;
            why.clear();
        } else {
            why += "; " + fallback + ": " + whyFallback;
        }
    }
    // Each one said, so that whoever reads the log can book it by hand
    // should the file be lost.
    for (const PendingSale& sale : pending_)
        Note("Not booked at close: " + SaleText(sale));
    if (why.empty())
        Note(CountText(pending_.size()) + " made by the registers" + Are(pending_.size()) +
             " not booked yet: kept in " + where + " and booked at the next opening");
    else
        Note(CountText(pending_.size()) + " made by the registers could not be booked nor kept (" +
             why + "): book them by hand");
    // The sales are cleared whether they were kept or not: each one has already been noted in the
    // log above.
    pending_.clear();
}

void ArticleTable::LoadPendingSales() {
    // Both files are read, since an earlier close may have written either. Each file is read fully
    // and its sales booked before it is removed.
    for (const std::string& path : {PendingPath(), PendingFallbackPath()}) {
        std::ifstream in(path);
        if (!in) continue;
        std::size_t loaded = 0;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            auto sale = ParsePendingLine(line);
            if (!sale) {
                Note(path + ": a line that is no sale is left out: " + line);
                continue;
            }
            // The row is found by its code should the record have changed.
            if (!IsVisible(sale->Record) || Text(sale->Record, BarCodeField) != sale->Code) {
                if (auto record = FindCode(sale->Code)) {
                    sale->Record = *record;
                } else {
                    Note("Could not be booked (code " + sale->Code +
                         " is not in the table): " + SaleText(*sale));
                    continue;
                }
            }
            pending_.push_back(std::move(*sale));
            ++loaded;
        }
        in.close();
        Note(CountText(loaded) +
             " the disk had refused before the station stopped were read from " + path);
        // Booking happens per file, so the sales of the first file are queued and written before
        // those of the fallback file.
        BookPendingSales();
        // What is booked now must not be booked again: the file goes, and
        // the rest is kept in memory and written again at the close.
        ::unlink(path.c_str());
    }
}
