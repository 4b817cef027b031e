/*
 * Turns a configuration image into data-file text and saves it together with its inventory file.
 * FormatDataFile walks the image in a fixed order through DataFileText, which appends text lines
 * and blank-separated number lines, each ending in CR LF. WriteDataFile passes the whole string to
 * WriteFileWhole. Only after that write succeeds does it write the stock counters through
 * FormatInventoryFile. It clears the image's Modified and StockPresent flags in that order as each
 * step succeeds.
 */
#include "files/DataFileWriter.h"

#include "files/AtomicFileWriter.h"
#include "files/InventoryFile.h"
#include "files/ModelLine.h"
#include "image/EcrConfigImage.h"

namespace {

constexpr const char* LineEnd = "\r\n";

class DataFileText {
  public:
    // A line break inside a text (a register's character table can map a
    // byte to one) would put every later line out of step and make the file
    // unreadable; it is written as a blank.
    void Line(const std::string& text) {
        // Only the bytes just appended are scanned, so earlier lines are never rechecked; "AB\nC"
        // is stored as "AB C".
        const std::size_t start = text_.size();
        text_ += text;
        for (std::size_t i = start; i < text_.size(); ++i)
            if (text_[i] == '\r' || text_[i] == '\n') text_[i] = ' ';
        text_ += LineEnd;
    }
    // Numbers of one line, separated by single blanks.
    template <typename... T> void Numbers(T... values) {
        // The fold expression puts a blank before every value but the first, so Numbers(5, 12)
        // appends "5 12" and then CR LF.
        bool first = true;
        ((text_ += (first ? "" : " "), text_ += std::to_string(values), first = false), ...);
        text_ += LineEnd;
    }
    std::string& Text() { return text_; }

  private:
    std::string text_;
};

} // namespace

std::string FormatDataFile(const EcrConfigImage& image) {
    const EcrModel& model = image.Model;
    DataFileText file;
    // The reserve is only a size estimate (64 KiB for the fixed part plus 40 bytes per PLU in
    // use); the text still grows if it runs over.
    file.Text().reserve(64 * 1024 + static_cast<std::size_t>(image.PluInUse) * 40);
    file.Line(FormatModelLine(model, false));
    for (int n = 1; n <= model.HeaderLineCount - 1; ++n)
        file.Line(image.HeaderLines[n]);
    file.Numbers(image.Options.PrinterOptions);
    file.Line(image.HeaderLines[model.HeaderLineCount]);
    for (int16_t rate : image.VatRates)
        file.Numbers(rate);
    file.Line(image.TrailerLine);
    // Departments, tenders and PLUs are all indexed from 1 up to their count.
    for (int n = 1; n <= model.DeptCount; ++n) {
        const Department& department = image.Departments[n];
        file.Line(department.Descr);
        // Each field is cast to the integer type whose value the file carries, so every field
        // prints as a plain decimal number.
        file.Numbers(static_cast<int32_t>(department.Price),
                     static_cast<int16_t>(department.VatCode),
                     static_cast<int16_t>(department.SingleItem),
                     static_cast<unsigned>(department.EntryLimit));
    }
    // Without enabled and counted currencies, no tender lines are written at all.
    if (model.CurrenciesEnabled && model.CurrencyCount > 0) {
        for (int n = 1; n <= model.CurrencyCount; ++n) {
            const Tender& tender = image.Tenders[n];
            file.Line(tender.Descr);
            file.Numbers(static_cast<int32_t>(tender.ExchangeRate),
                         static_cast<unsigned>(tender.RateDecimals),
                         static_cast<unsigned>(tender.Decimals),
                         static_cast<unsigned>(tender.ForeignCurrency));
        }
    }
    for (const std::string& message : image.Messages)
        file.Line(message);
    file.Numbers(image.EnabledCashiers);
    for (const std::string& name : image.CashierNames)
        file.Line(name);
    const EcrOptions& options = image.Options;
    // AmountDecimals comes from the model but travels on this options line.
    file.Numbers(static_cast<unsigned>(model.AmountDecimals),
                 static_cast<unsigned>(options.DiscountOff),
                 static_cast<unsigned>(options.MarkupOff), options.PresetDiscount,
                 options.PresetMarkup, options.IdleTimeOff);
    // The PLU number line is built directly on the text rather than through Numbers because the
    // bar code is a string appended as it stands; an empty bar code leaves a trailing blank.
    for (int n = 1; n <= image.PluInUse; ++n) {
        const Plu& plu = image.Plus[n];
        file.Line(plu.Descr);
        std::string& text = file.Text();
        text += std::to_string(plu.Price);
        text += ' ';
        text += std::to_string(plu.MajorDept);
        text += ' ';
        text += std::to_string(plu.SingleItem);
        text += ' ';
        text += std::to_string(plu.OpenPrice);
        text += ' ';
        text += plu.BarCode;
        text += LineEnd;
    }
    // Moving the text out of the builder avoids copying the whole file.
    return std::move(file.Text());
}

std::optional<FileError> WriteDataFile(const std::string& path, EcrConfigImage& image) {
    // On failure nothing is cleared and the inventory file is not touched.
    if (auto error = WriteFileWhole(path, FormatDataFile(image))) return error;
    image.Modified = false;
    // Without stock counters no inventory file is written, so any existing one beside the path
    // stays as it was.
    if (image.StockPresent) {
        if (auto error = WriteFileWhole(InventoryFileName(path), FormatInventoryFile(image)))
            return error;
    }
    image.StockPresent = false;
    return std::nullopt;
}
