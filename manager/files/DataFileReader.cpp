/*
 * Parses a configuration data file into an image. The file holds the model line, the header lines
 * with the options word, the VAT rates and trailer, the departments, the tenders, the messages and
 * cashiers, and then PLUs to the end. DataFileParser runs these sections in that order through one
 * TextFileCursor and stops at the first error, which carries the file and line. ReadDataFile
 * parses into a copy, reads the inventory file beside it if there is one, then moves the copy into
 * the image with Modified and StockPresent cleared.
 */
#include "files/DataFileReader.h"

#include "common/TextLines.h"
#include "common/WholeFile.h"
#include "files/InventoryFile.h"
#include "files/ModelLine.h"
#include "files/TextFileCursor.h"
#include "image/EcrConfigImage.h"

#include <charconv>
#include <memory>
#include <optional>

namespace {

// Width of header, trailer and message texts.
constexpr std::size_t LineWidth = 24;
// Width of a cashier name.
constexpr std::size_t CashierNameWidth = 20;

// One number a line, the rest of the line ignored. `line` tells where the
// number stood, for a message about its value.
template <typename T>
std::optional<FileError> ReadLineNumber(TextFileCursor& cursor, T& value, int* line = nullptr) {
    int64_t number = 0;
    // On a failed number the value keeps what it held before.
    if (auto error = cursor.ReadNumber(number)) return error;
    if (line) *line = cursor.Line();
    cursor.SkipRestOfLine();
    value = static_cast<T>(number);
    return std::nullopt;
}

// Several numbers of one line; the caller decides what the rest is.
template <typename... T>
std::optional<FileError> ReadNumbers(TextFileCursor& cursor, T&... values) {
    // After the first failure the remaining values are skipped and that error is returned; values
    // read before it keep their new contents.
    std::optional<FileError> error;
    auto readOne = [&](auto& value) {
        if (error) return;
        int64_t number = 0;
        error = cursor.ReadNumber(number);
        if (!error) value = static_cast<std::remove_reference_t<decltype(value)>>(number);
    };
    (readOne(values), ...);
    return error;
}

std::optional<FileError> CheckIndex(const TextFileCursor& cursor, const char* what, int value,
                                    int count) {
    // The value is 0-based and the message shows it 1-based: value 8 with count 8 reads "VAT code
    // 9 is beyond the 8 the station holds".
    if (value >= 0 && value < count) return std::nullopt;
    return cursor.ErrorHere(std::string(what) + " " + std::to_string(value + 1) +
                            " is beyond the " + std::to_string(count) + " the station holds");
}

class DataFileParser {
  public:
    DataFileParser(std::string_view content, const std::string& fileName, EcrConfigImage& image)
        : content_(content), cursor_(content, fileName), image_(image), model_(image.Model) {}

    std::optional<FileError> Parse() {
        // A carriage return inside a line would be kept in a text read from
        // it, and the file saved from the image would then end the line
        // there: what loads must load back the same, so such a file is
        // refused, naming the line.
        int line = 1;
        for (std::size_t i = 0; i < content_.size(); ++i) {
            if (content_[i] == '\n') ++line;
            if (content_[i] == '\r' && i + 1 < content_.size() && content_[i + 1] != '\n')
                return cursor_.ErrorAt(line, "Carriage return inside a line");
        }
        // Each section continues where the previous one left the cursor, so the order here is the
        // order of the file.
        for (auto step : {&DataFileParser::ModelLine, &DataFileParser::HeaderAndVat,
                          &DataFileParser::Departments, &DataFileParser::Tenders,
                          &DataFileParser::MessagesAndCashiers, &DataFileParser::Plus}) {
            if (auto error = (this->*step)()) return error;
        }
        return std::nullopt;
    }

  private:
    std::string_view content_;

    std::optional<FileError> ModelLine() {
        const int line = cursor_.Line();
        std::string text = cursor_.TakeRestOfLine();
        if (auto problem = ParseModelLine(text, image_)) return cursor_.ErrorAt(line, *problem);
        return std::nullopt;
    }

    // The options word sits between the last header line and the others:
    // that is how the first registers stored it, and files still do.
    std::optional<FileError> HeaderAndVat() {
        for (int n = 1; n <= model_.HeaderLineCount - 1; ++n)
            if (auto error = cursor_.ReadText(LineWidth, image_.HeaderLines[n])) return error;
        uint16_t options = 0;
        if (auto error = ReadLineNumber(cursor_, options)) return error;
        // Fiscal models clear the OptionMask bits. Model "15" clears them too, and the 0x3FFF mask
        // also clears bits 14 and 15.
        if (model_.Fiscal) options &= static_cast<uint16_t>(~model_.OptionMask);
        if (model_.ModelCode == "15") options &= static_cast<uint16_t>(~model_.OptionMask & 0x3FFF);
        image_.Options.PrinterOptions = options;
        if (auto error = cursor_.ReadText(LineWidth, image_.HeaderLines[model_.HeaderLineCount]))
            return error;
        // One rate a line for every entry of VatRates, whatever the model's VAT count.
        for (int16_t& rate : image_.VatRates)
            if (auto error = ReadLineNumber(cursor_, rate)) return error;
        return cursor_.ReadText(LineWidth, image_.TrailerLine);
    }

    std::optional<FileError> Departments() {
        for (int n = 1; n <= model_.DeptCount; ++n) {
            Department& department = image_.Departments[n];
            if (auto error = cursor_.ReadText(EcrLimits::DescrLen, department.Descr)) return error;
            int32_t price = 0;
            if (auto error = ReadNumbers(cursor_, price, department.VatCode, department.SingleItem))
                return error;
            // The price is read as a signed number and stored unsigned.
            department.Price = static_cast<uint32_t>(price);
            if (auto error =
                    CheckIndex(cursor_, "VAT code", department.VatCode, EcrLimits::MaxVatRates))
                return error;
            // The line is taken before the rest is consumed, so an error names the department's
            // own line.
            const int line = cursor_.Line();
            std::string rest(TrimBlanks(cursor_.TakeRestOfLine()));
            // A blank rest leaves EntryLimit as it was; anything but one whole number is refused.
            if (!rest.empty()) {
                int64_t limit = 0;
                auto [end, problem] =
                    std::from_chars(rest.data(), rest.data() + rest.size(), limit);
                if (problem != std::errc{} || end != rest.data() + rest.size())
                    return cursor_.ErrorAt(line, "Invalid numeric input");
                department.EntryLimit = static_cast<uint8_t>(limit);
            }
        }
        return std::nullopt;
    }

    std::optional<FileError> Tenders() {
        // When currencies are disabled or their count is zero, the file holds no tender lines and
        // the messages follow directly.
        if (!model_.CurrenciesEnabled || model_.CurrencyCount <= 0) return std::nullopt;
        for (int n = 1; n <= model_.CurrencyCount; ++n) {
            Tender& tender = image_.Tenders[n];
            if (auto error = cursor_.ReadText(EcrLimits::DescrLen, tender.Descr)) return error;
            int32_t rate = 0;
            if (auto error = ReadNumbers(cursor_, rate, tender.RateDecimals, tender.Decimals,
                                         tender.ForeignCurrency))
                return error;
            tender.ExchangeRate = static_cast<uint32_t>(rate);
            // Anything after the four numbers is ignored.
            cursor_.SkipRestOfLine();
        }
        return std::nullopt;
    }

    std::optional<FileError> MessagesAndCashiers() {
        for (std::string& message : image_.Messages)
            if (auto error = cursor_.ReadText(LineWidth, message)) return error;
        int line = 0;
        if (auto error = ReadLineNumber(cursor_, image_.EnabledCashiers, &line)) return error;
        // The programming walks the cashier names by this count.
        if (image_.EnabledCashiers < 0 || image_.EnabledCashiers > EcrLimits::MaxCashiers)
            return cursor_.ErrorAt(line, "EnabledCashiers " +
                                             std::to_string(image_.EnabledCashiers) +
                                             " is outside 0 to 20");
        // Every cashier slot is read, whatever EnabledCashiers says.
        for (std::string& name : image_.CashierNames)
            if (auto error = cursor_.ReadText(CashierNameWidth, name)) return error;
        EcrOptions& options = image_.Options;
        // The amount decimals go to the model, the other five numbers to the options.
        if (auto error =
                ReadNumbers(cursor_, model_.AmountDecimals, options.DiscountOff, options.MarkupOff,
                            options.PresetDiscount, options.PresetMarkup, options.IdleTimeOff))
            return error;
        cursor_.SkipRestOfLine();
        return std::nullopt;
    }

    // The file does not say how many PLUs it holds: they run to its end.
    std::optional<FileError> Plus() {
        // PLU n goes to Plus[n]. Reading stops at the end of the file or at the model's PLU count;
        // lines beyond that count are left unread without error.
        image_.PluInUse = 0;
        while (!cursor_.AtEnd() && image_.PluInUse < model_.PluCount) {
            Plu& plu = image_.Plus[image_.PluInUse + 1];
            if (auto error = cursor_.ReadText(EcrLimits::DescrLen, plu.Descr)) return error;
            if (auto error =
                    ReadNumbers(cursor_, plu.Price, plu.MajorDept, plu.SingleItem, plu.OpenPrice))
                return error;
            if (auto error =
                    CheckIndex(cursor_, "Department", plu.MajorDept, EcrLimits::MaxDepartments))
                return error;
            // The bar code is the trimmed rest of the line, cut to BarCodeLen characters.
            plu.BarCode =
                std::string(TrimBlanks(cursor_.TakeRestOfLine()).substr(0, EcrLimits::BarCodeLen));
            ++image_.PluInUse;
        }
        return std::nullopt;
    }

    TextFileCursor cursor_;
    EcrConfigImage& image_;
    EcrModel& model_;
};

} // namespace

std::optional<FileError> ParseDataFile(std::string_view content, const std::string& fileName,
                                       EcrConfigImage& image) {
    return DataFileParser(content, fileName, image).Parse();
}

std::optional<FileError> ReadDataFile(const std::string& path, EcrConfigImage& image) {
    auto content = ReadWholeFile(path);
    if (auto* error = std::get_if<FileError>(&content)) return *error;
    // Parsed into a copy: the operator's image survives any fault in the file.
    auto copy = std::make_unique<EcrConfigImage>(image);
    if (auto error = ParseDataFile(std::get<std::string>(content), path, *copy)) return error;
    // The inventory file is named after the data file.
    const std::string inventoryName = InventoryFileName(path);
    auto inventory = ReadWholeFile(inventoryName);
    // Any inventory file that reads is parsed, and a parse error ends the load.
    if (auto* text = std::get_if<std::string>(&inventory)) {
        if (auto error = ParseInventoryFile(*text, inventoryName, *copy)) return error;
    } else {
        // No inventory file is no fault: the stock is simply unknown.
        for (Plu& plu : copy->Plus)
            plu.Stock = 0;
    }
    // StockPresent is cleared even when an inventory file was read.
    copy->StockPresent = false;
    copy->Modified = false;
    // Reached only when the data file and any inventory file parsed; every earlier return leaves
    // the caller's image as it was.
    image = std::move(*copy);
    return std::nullopt;
}
