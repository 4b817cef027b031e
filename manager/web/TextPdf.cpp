/*
 * Turns UTF-8 text into a small multi-page PDF. Lines decodes the text, maps each character to a
 * Windows-1252 byte and escapes it for a PDF literal string. TextPdf cuts the lines into pages of
 * 72 and writes a page object and a content stream for each. Object numbers follow position: the
 * first four are catalog, page tree, font and info, and page p takes objects 5+2p and 6+2p. The
 * Kids list and each page's Contents reference therefore depend on the order in which objects are
 * pushed before PdfFile gets them with the trailer's Root and Info references.
 */
#include "web/TextPdf.h"

#include "common/PdfFile.h"

#include <cstdio>
#include <vector>

namespace {

// Windows-1252 bytes of the code points 0x80 to 0x9F's places.
constexpr struct {
    char32_t Code;
    unsigned char Byte;
} HighPlaces[] = {{0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
                  {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A},
                  {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92},
                  {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
                  {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C},
                  {0x017E, 0x9E}, {0x0178, 0x9F}};

// Code points below 0x80 and from 0xA0 to 0xFF keep their value as the byte. The rest is looked up
// in HighPlaces, and anything not found, including the code points 0x80 to 0x9F themselves,
// becomes '?'.
unsigned char Windows1252(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<unsigned char>(code);
    for (const auto& place : HighPlaces)
        if (place.Code == code) return place.Byte;
    return '?';
}

// The text's lines as Windows-1252, each a string of the PDF (escaped).
std::vector<std::string> Lines(std::string_view text) {
    // Starts with one empty line, so empty text still yields one line and therefore one page.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t code = lead;
        std::size_t length = 1;
        // The lead byte sets the sequence length and keeps only its payload bits. A stray
        // continuation byte (0x80 to 0xBF) becomes '?' on its own.
        if (lead >= 0xF0)
            code = lead & 0x07, length = 4;
        else if (lead >= 0xE0)
            code = lead & 0x0F, length = 3;
        else if (lead >= 0xC0)
            code = lead & 0x1F, length = 2;
        else if (lead >= 0x80)
            code = '?';
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
            // A missing or non-continuation byte ends the sequence early. The character becomes
            // '?' and only the bytes read so far are consumed, so the offending byte is read again
            // as a lead on the next turn: bytes C3 41 give '?' then 'A'.
            if ((next & 0xC0) != 0x80) {
                code = '?', length = k;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        i += length;
        // A newline starts a new line. A carriage return is dropped, so CRLF text gives the same
        // lines as LF text.
        if (code == '\n') {
            lines.emplace_back();
            continue;
        }
        if (code == '\r') continue;
        if (code == '\t') code = ' ';
        // Tabs become one space and other control characters '?', so only printable bytes reach
        // the stream.
        if (code < 0x20) code = '?';
        const unsigned char byte = Windows1252(code);
        // Parentheses and backslashes get a backslash because each line is written inside a PDF
        // literal string ( ... ).
        if (byte == '(' || byte == ')' || byte == '\\') lines.back() += '\\';
        lines.back() += static_cast<char>(byte);
    }
    // A trailing newline would leave an empty last line, so it is dropped: "a\nb\n" gives two
    // lines, not three.
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

} // namespace

std::string TextPdf(std::string_view utf8Text, std::string_view title) {
    constexpr int LinesPerPage = 72, FontSize = 9, Leading = 10, Left = 40, TopLine = 800;
    const std::vector<std::string> lines = Lines(utf8Text);
    // Rounds up, so 73 lines make 2 pages. Lines never returns fewer than one line, so there is at
    // least one page.
    const std::size_t pages = (lines.size() + LinesPerPage - 1) / LinesPerPage;
    // Objects: 1 catalog, 2 pages, 3 font, 4 info, then a page and its
    // content for each page.
    std::vector<std::string> objects(4);
    std::string kids;
    for (std::size_t p = 0; p < pages; ++p) {
        // Page p is object 5+2p and its content stream is the next one: page 0 uses 5 and 6, page
        // 1 uses 7 and 8.
        const std::size_t pageObject = 5 + 2 * p;
        kids += std::to_string(pageObject) + " 0 R ";
        // Each page starts at x 40, y 800 in 9-point Courier. T* steps down 10 units per line, so
        // the 72nd line sits at y 90 on the 842-unit-high box.
        std::string content = "BT /F1 " + std::to_string(FontSize) + " Tf " +
                              std::to_string(Leading) + " TL " + std::to_string(Left) + " " +
                              std::to_string(TopLine) + " Td\n";
        for (std::size_t l = p * LinesPerPage; l < lines.size() && l < (p + 1) * LinesPerPage; ++l)
            content += "(" + lines[l] + ") Tj T*\n";
        content += "ET\n";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << "
                          "/Font << /F1 3 0 R >> >> /Contents " +
                          std::to_string(pageObject + 1) + " 0 R >>");
        // Length is measured from the content exactly as it is written between stream and
        // endstream, so changing the content text needs no other change.
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                          content + "endstream");
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>";
    // The title goes through the same decoding and escaping, and only its first line is kept.
    const std::vector<std::string> titleLines = Lines(title);
    objects[3] = "<< /Title (" + (titleLines.empty() ? std::string() : titleLines[0]) +
                 ") /Producer (vemo) >>";

    return PdfFile(objects, "/Root 1 0 R /Info 4 0 R");
}
