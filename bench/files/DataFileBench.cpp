// Load and save of a full data file (3500 PLUs) and its inventory file, the
// way the station's "Load Conf File" and "Save Conf File" do them. Prints the
// median and the worst of several runs of each.

#include "files/AtomicFileWriter.h"
#include "files/DataFileReader.h"
#include "files/DataFileWriter.h"
#include "files/InventoryFile.h"
#include "image/EcrConfigImage.h"

#include "SampleImage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void Report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("%-40s median %7.3f ms   worst %7.3f ms   (%zu runs, target < 20 ms)\n", what,
                times[times.size() / 2], times.back(), times.size());
}

} // namespace

// An argument names the directory to work in (the disk the data files live
// on matters for the save: it waits for the disk); the default is /tmp.
int main(int argc, char** argv) {
    constexpr int Runs = 25;
    const std::filesystem::path base =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vemobenchXXXXXX").string();
    const std::string dir = std::string(mkdtemp(pattern.data())) + "/";
    const std::string dataFile = dir + "shop.dat";
    // The same full image the data-file tests round-trip: 3500 PLUs with bar
    // codes and stock, every table filled.
    auto image = SampleImage();

    std::vector<double> saves;
    for (int run = 0; run < Runs; ++run) {
        const auto start = Clock::now();
        // What the save does: the data file, then the inventory file, each
        // written beside and renamed into place.
        auto dataError = WriteFileWhole(dataFile, FormatDataFile(*image));
        auto inventoryError =
            WriteFileWhole(InventoryFileName(dataFile), FormatInventoryFile(*image));
        saves.push_back(Milliseconds(Clock::now() - start));
        if (dataError || inventoryError) {
            std::fprintf(stderr, "save failed: %s\n",
                         (dataError ? dataError : inventoryError)->Describe().c_str());
            return 1;
        }
    }

    std::vector<double> loads;
    auto loaded = std::make_unique<EcrConfigImage>();
    for (int run = 0; run < Runs; ++run) {
        const auto start = Clock::now();
        const auto error = ReadDataFile(dataFile, *loaded);
        loads.push_back(Milliseconds(Clock::now() - start));
        if (error) {
            std::fprintf(stderr, "load failed: %s\n", error->Describe().c_str());
            return 1;
        }
    }
    if (loaded->PluInUse != 3500 || loaded->Plus[3500].Stock != image->Plus[3500].Stock) {
        std::fprintf(stderr, "load did not give back the saved image\n");
        return 1;
    }

    std::printf("data file %ju bytes, inventory file %ju bytes, 3500 PLUs\n",
                static_cast<uintmax_t>(std::filesystem::file_size(dataFile)),
                static_cast<uintmax_t>(std::filesystem::file_size(InventoryFileName(dataFile))));
    Report("save (data + inventory, flushed to disk)", saves);
    Report("load (data + inventory, into a copy)", loads);
    std::filesystem::remove_all(dir);
    return 0;
}
