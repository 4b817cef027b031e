// "Captions.txt" of any content. Every entry ends up as a built-in text or
// a piece of one line of the file, and the names the image builds from the
// translated words still fit the register fields.
#include "FuzzSupport.h"
#include "ImageChecks.h"

#include "common/BuiltInCaptions.h"
#include "common/CaptionTable.h"
#include "files/ChooseFile.h"
#include "files/LoadCaptions.h"
#include "image/EcrConfigImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    CaptionTable captions;
    LoadCaptionsFromText(captions, content);

    for (int n = 0; n < CaptionTable::Count; ++n) {
        const std::string& text = captions.Caption(n);
        if (text == BuiltInCaptions()[static_cast<std::size_t>(n)]) continue;
        fuzz::Require(text.find('\n') == std::string::npos, "a caption spans lines");
        fuzz::Require(content.find(text) != std::string_view::npos,
                      "a caption that the file does not hold");
    }
    for (const char* pattern : {"*.dat", "*.txt", "*.dbf", "*.rep"})
        fuzz::Require(FileDialogFilter(captions, pattern).size() <= 80,
                      "a file dialog filter beyond 80 characters");

    // Reset sets every name it builds, so one image serves every run.
    static const auto image = std::make_unique<EcrConfigImage>();
    ResetImage(*image, captions);
    fuzz::RequireWithinTables(*image);
    return 0;
}
