/*
 * Holds the HTML helpers every page is built with. Escape prepares text for element content and
 * attribute values. UrlPart percent-encodes a value for a link's query. Page wraps a page's body
 * in the whole document, showing the navigation only when the frame is logged in.
 */
#include "web/HtmlText.h"

#include <cstdio>

namespace Html {

std::string Escape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    // Escape works per byte, so multi-byte UTF-8 passes through untouched; single quotes are
    // escaped too, so the output fits attributes quoted either way.
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string UrlPart(std::string_view text) {
    std::string part;
    // unsigned char keeps bytes from 0x80 up positive, so each gives two hex digits, as in 0xC3 ->
    // "%C3". The four bytes of hex hold the percent sign, the two digits and the terminator.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            part += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            part += hex;
        }
    }
    return part;
}

std::string Page(const Frame& frame, const std::string& body) {
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>" +
                       Escape(frame.Title) +
                       " - vemo</title><link rel=\"stylesheet\" href=\"/static/style.css\">";
    if (!frame.Script.empty())
        page += "<script src=\"" + Escape(frame.Script) + "\" defer></script>";
    page += "</head><body>";
    if (frame.LoggedIn) {
        page += "<nav>";
        // The link whose key equals frame.Current gets the current class and aria-current.
        const auto item = [&](const char* key, const char* label) {
            page += std::string("<a href=\"/") + key + "\"" +
                    (frame.Current == key ? " class=\"current\" aria-current=\"page\"" : "") + ">" +
                    label + "</a>";
        };
        item("today", "Today");
        item("closings", "Closings");
        item("articles", "Articles");
        item("station", "Station");
        if (frame.Chain) item("chain", "Chain");
        // Log out is sent as a POST form rather than as a link.
        page += "<form method=\"post\" action=\"/logout\"><button type=\"submit\">Log out</button>"
                "</form></nav>";
    }
    page += "<main><h1>" + Escape(frame.Title) + "</h1>" + body + "</main></body></html>\n";
    return page;
}

} // namespace Html
