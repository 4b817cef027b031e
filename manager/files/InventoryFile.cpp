/*
 * Names, writes and reads the inventory file, which holds one stock counter for each PLU in use,
 * in the same 1..PluInUse order as the data file's PLU lines.
 */
#include "files/InventoryFile.h"

#include "files/TextFileCursor.h"
#include "image/EcrConfigImage.h"

std::string InventoryFileName(std::string_view dataFileName) {
    // For "/data.v2/shop.dat", nameStart is 9 and the last dot is at 13, so the base is
    // "/data.v2/shop". For "/data.v2/shop", the dot at 5 lies before nameStart, so ".inv" is
    // simply appended.
    const std::size_t nameStart = dataFileName.find_last_of('/') + 1; // npos + 1 == 0
    const std::size_t dot = dataFileName.rfind('.');
    std::string_view base = dataFileName;
    if (dot != std::string_view::npos && dot >= nameStart) base = dataFileName.substr(0, dot);
    return std::string(base) + ".inv";
}

std::string FormatInventoryFile(const EcrConfigImage& image) {
    std::string text;
    text.reserve(static_cast<std::size_t>(image.PluInUse) * 4);
    for (int n = 1; n <= image.PluInUse; ++n) {
        text += std::to_string(image.Plus[n].Stock);
        text += "\r\n";
    }
    return text;
}

std::optional<FileError> ParseInventoryFile(std::string_view content, const std::string& fileName,
                                            EcrConfigImage& image) {
    for (Plu& plu : image.Plus)
        plu.Stock = 0;
    TextFileCursor cursor(content, fileName);
    // SkipRestOfLine drops anything after the number on the same line, so "12 x" reads as 12.
    for (int n = 1; n <= image.PluInUse && !cursor.AtEnd(); ++n) {
        int64_t stock = 0;
        if (auto error = cursor.ReadNumber(stock)) return error;
        cursor.SkipRestOfLine();
        image.Plus[n].Stock = static_cast<int32_t>(stock);
    }
    return std::nullopt;
}
