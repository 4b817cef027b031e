// "Default.txt" and "Font.ini" of any content, read over a fresh image and
// over one whose model a register's type data set. A model line that is
// refused leaves the model as it was; one that is taken keeps the tables in
// bounds; nothing but the model and the PLUs in use changes in the image.
//
// Input: one byte picks the image; the rest is "Default.txt", and after a
// line "--- Font.ini ---" the font file (none without it).
#include "FuzzSupport.h"
#include "ImageChecks.h"

#include "common/CaptionTable.h"
#include "files/StartupDefaults.h"
#include "image/EcrConfigImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

void RequireOneLine(const std::string& text, const char* what) {
    fuzz::Require(text.find('\n') == std::string::npos, what);
}

// A fresh image, and one whose model a fiscal register's type read set.
std::unique_ptr<EcrConfigImage> StartImage(bool afterTypeRead) {
    auto image = std::make_unique<EcrConfigImage>();
    ResetImage(*image, CaptionTable());
    if (afterTypeRead) {
        image->Model.SetFromTypeRead = true;
        image->Model.Fiscal = true;
        image->Model.ModelCode = "09";
    }
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::string dir = fuzz::ScratchDir();
    static const std::unique_ptr<EcrConfigImage> starts[] = {StartImage(false), StartImage(true)};
    fuzz::Input input(data, size);
    const uint8_t start = input.Byte();
    const fuzz::TwoFiles files = fuzz::SplitFiles(input.Rest(), "\n--- Font.ini ---\n");
    fuzz::WriteFile(dir + "Default.txt", files.first);
    if (files.hasSecond)
        fuzz::WriteFile(dir + "Font.ini", files.second);
    else
        fuzz::RemoveFile(dir + "Font.ini");

    const EcrConfigImage& before = *starts[(start & 0x08) ? 1 : 0];
    static const auto image = std::make_unique<EcrConfigImage>();
    *image = before;
    image->PluInUse = static_cast<int16_t>(start % 8 * 500);
    const int16_t pluInUse = image->PluInUse;

    StartupDefaults defaults = StartupDefaults::ForProgramDirectory(dir);
    const auto problem = ReadDefaults(defaults, *image);

    if (problem)
        fuzz::Require(image->Model == before.Model, "a refused model line changed the model");
    if (before.Model.SetFromTypeRead)
        fuzz::Require(image->Model.Fiscal && image->Model.ModelCode == "09",
                      "the defaults overrode a type read");
    fuzz::Require(image->PluInUse <= pluInUse, "the defaults put more PLUs in use");
    fuzz::RequireWithinTables(*image);
    // Only the model line reaches the image.
    const EcrModel model = image->Model;
    const int16_t inUse = image->PluInUse;
    image->Model = before.Model;
    image->PluInUse = before.PluInUse;
    fuzz::Require(*image == before, "the defaults changed the image beyond its model");
    image->Model = model;
    image->PluInUse = inUse;

    for (const std::string* value :
         {&defaults.articleDir, &defaults.articleTable, &defaults.configDir, &defaults.reportDir,
          &defaults.receiptFontName, &defaults.fontDialogFontName})
        RequireOneLine(*value, "a default spans lines");
    // What the station writes back on exit, it reads the same way.
    fuzz::WriteFile(dir + "Default.txt", FormatDefaults(defaults, *image));
    StartupDefaults again = StartupDefaults::ForProgramDirectory(dir);
    fuzz::Require(!ReadDefaults(again, *image), "the defaults the station writes are refused");
    fuzz::Require(
        again.articleDir == defaults.articleDir && again.articleTable == defaults.articleTable &&
            again.configDir == defaults.configDir && again.reportDir == defaults.reportDir &&
            again.receiptFontName == defaults.receiptFontName,
        "the defaults the station writes read back otherwise");
    return 0;
}
