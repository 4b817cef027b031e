// A configuration data file and its inventory file, of any content, loaded
// over images in the states an operator can have them in. A failed load
// must leave the image exactly as it was; a good one must give an image
// within its tables that saves and loads back.
//
// Input: one byte picks the image in memory; the rest is the data file, and
// after a line "--- inventory ---" the inventory file (none without it).
#include "FuzzSupport.h"
#include "ImageChecks.h"
#include "SampleImage.h"

#include "common/CaptionTable.h"
#include "files/DataFileReader.h"
#include "files/InventoryFile.h"
#include "image/EcrConfigImage.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Images as the operator may hold them when loading: fresh, edited with
// stock, after a fiscal register's type read, with tenders in use (files of
// earlier revisions take the tender count from memory).
std::vector<std::unique_ptr<EcrConfigImage>> StartImages() {
    std::vector<std::unique_ptr<EcrConfigImage>> images;
    const CaptionTable captions;
    auto fresh = std::make_unique<EcrConfigImage>();
    ResetImage(*fresh, captions);
    auto tenders = std::make_unique<EcrConfigImage>(*fresh);
    tenders->Model.CurrencyCount = 3;
    tenders->Model.CurrenciesEnabled = true;
    auto fiscal = SampleImage();
    fiscal->Model.SetFromTypeRead = true;
    fiscal->Model.ModelCode = "15";
    images.push_back(std::move(fresh));
    images.push_back(SampleImage());
    images.push_back(std::move(fiscal));
    images.push_back(std::move(tenders));
    return images;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const auto starts = StartImages();
    static const std::string path = fuzz::ScratchDir() + "shop.dat";
    static const std::string inventoryPath = InventoryFileName(path);

    fuzz::Input input(data, size);
    const EcrConfigImage& before = *starts[input.Byte() % starts.size()];
    const fuzz::TwoFiles files = fuzz::SplitFiles(input.Rest(), "\n--- inventory ---\n");
    fuzz::WriteFile(path, files.first);
    if (files.hasSecond)
        fuzz::WriteFile(inventoryPath, files.second);
    else
        fuzz::RemoveFile(inventoryPath);

    static const auto image = std::make_unique<EcrConfigImage>();
    *image = before;
    if (const auto error = ReadDataFile(path, *image)) {
        fuzz::Require(*image == before, "a failed load changed the image");
        fuzz::Require(!error->Message.empty(), "a failed load says nothing");
        fuzz::Require(error->File == path || error->File == inventoryPath,
                      "a failed load names another file");
        return 0;
    }
    fuzz::Require(!image->Modified && !image->StockPresent, "a load left the image marked");
    fuzz::RequireWithinTables(*image);
    for (int n = image->PluInUse + 1; n <= EcrLimits::MaxPlus; ++n)
        fuzz::Require(image->Plus[n].Stock == 0, "stock beyond the PLUs in use");
    fuzz::RequireSavedFileLoadsBack(*image);
    return 0;
}
