/*
 * Two checks that fuzz targets run on an image once it has been changed. RequireWithinTables
 * checks every count against EcrLimits and every text against its field width.
 * RequireSavedFileLoadsBack saves the image, loads it into a reused static image, then saves and
 * loads once more, and requires the third save to match the second. Any breach goes to Fail with
 * the offending value in the message.
 */
#include "ImageChecks.h"

#include "FuzzSupport.h"

#include "files/DataFileReader.h"
#include "files/DataFileWriter.h"
#include "image/EcrConfigImage.h"

#include <memory>
#include <string>

namespace fuzz {
namespace {

// The width is compared with size(), a count of bytes, and the message quotes the text and its
// length.
void RequireWidth(const std::string& text, int width, const char* what) {
    if (text.size() > static_cast<std::size_t>(width))
        Fail(std::string(what) + " of " + std::to_string(text.size()) + " characters: \"" + text +
             "\"");
}

// Both bounds are inclusive: a value of 5 against 0 to 4 fails with "... 5 outside 0 to 4".
void RequireCount(int value, int low, int high, const char* what) {
    if (value < low || value > high)
        Fail(std::string(what) + " " + std::to_string(value) + " outside " + std::to_string(low) +
             " to " + std::to_string(high));
}

} // namespace

void RequireWithinTables(const EcrConfigImage& image) {
    const EcrModel& model = image.Model;
    RequireCount(model.DeptCount, 0, EcrLimits::MaxDepartments, "DeptCount");
    RequireCount(model.PluCount, 0, EcrLimits::MaxPlus, "PluCount");
    RequireCount(model.CurrencyCount, 0, EcrLimits::MaxTenders, "CurrencyCount");
    RequireCount(model.VatCount, 0, EcrLimits::MaxVatRates, "VatCount");
    RequireCount(model.HeaderLineCount, 0, EcrLimits::MaxHeaderLines, "HeaderLineCount");
    RequireCount(model.LineLen, 0, EcrLimits::MaxLineLen, "LineLen");
    // PluInUse is bounded by the model's PluCount rather than MaxPlus; PluCount was itself checked
    // against MaxPlus just above.
    RequireCount(image.PluInUse, 0, model.PluCount, "PluInUse");
    // Every PLU slot is checked, including those beyond PluInUse.
    for (const Plu& plu : image.Plus) {
        RequireWidth(plu.Descr, EcrLimits::DescrLen, "PLU description");
        RequireWidth(plu.BarCode, EcrLimits::BarCodeLen, "bar code");
        // Department numbers here are zero-based, so the highest allowed is MaxDepartments - 1;
        // the VAT code below follows the same rule.
        RequireCount(plu.MajorDept, 0, EcrLimits::MaxDepartments - 1, "major department");
    }
    for (const Department& department : image.Departments) {
        RequireWidth(department.Descr, EcrLimits::DescrLen, "department description");
        RequireCount(department.VatCode, 0, EcrLimits::MaxVatRates - 1, "department VAT code");
    }
    for (const Tender& tender : image.Tenders)
        RequireWidth(tender.Descr, EcrLimits::DescrLen, "tender description");
    for (const std::string& name : image.CashierNames)
        RequireWidth(name, EcrLimits::MaxCashierNameLen, "cashier name");
    for (const std::string& line : image.HeaderLines)
        RequireWidth(line, EcrLimits::MaxLineLen, "header line");
    for (const std::string& line : image.Messages)
        RequireWidth(line, EcrLimits::MaxLineLen, "message");
    RequireWidth(image.TrailerLine, EcrLimits::MaxLineLen, "trailer line");
}

void RequireSavedFileLoadsBack(const EcrConfigImage& image) {
    const std::string saved = FormatDataFile(image);
    // One image for every run: assigning reuses its storage.
    static const auto loaded = std::make_unique<EcrConfigImage>();
    *loaded = image;
    // The load starts from a copy of the image, so fields the file does not set keep the image's
    // values.
    if (auto error = ParseDataFile(saved, "saved.dat", *loaded))
        Fail("a saved file does not load back: line " + std::to_string(error->Line) + ": " +
             error->Message);
    // Loading may tidy the image (fiscal option bits, texts cut to their
    // fields); what it gives must then stay as it is. (Loading into the
    // loaded image itself is loading into a copy of it.)
    const std::string resaved = FormatDataFile(*loaded);
    if (auto error = ParseDataFile(resaved, "resaved.dat", *loaded))
        Fail("a file saved after a load does not load back: line " + std::to_string(error->Line) +
             ": " + error->Message);
    // A second save must equal the first save made after loading, so one load brings the image to
    // a form that later saves and loads no longer change.
    if (FormatDataFile(*loaded) != resaved) Fail("a second save and load changes the file");
}

} // namespace fuzz
