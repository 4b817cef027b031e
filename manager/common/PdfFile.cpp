/*
 * Builds a PDF by joining strings. Objects are appended in order while their byte offsets are
 * recorded, and the xref table and trailer then point back at those offsets.
 */
#include "common/PdfFile.h"

#include <cstdio>

std::string PdfFile(const std::vector<std::string>& objects, const std::string& trailer) {
    // The second line's high bytes tell transfer programs the file is binary.
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t n = 0; n < objects.size(); ++n) {
        // Each offset is taken before its object is appended, so entry n marks where object n+1
        // starts.
        offsets.push_back(pdf.size());
        pdf += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // Entry 0 is the free entry every xref starts with, and /Size counts it, so three objects give
    // /Size 4. Each entry is a fixed 20 bytes.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " " + trailer +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}
