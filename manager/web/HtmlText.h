#pragma once

#include <string>
#include <string_view>

// HTML of the owner's pages: every text from the history, the table or a
// request goes through Escape, never straight into the page.
namespace Html {

std::string Escape(std::string_view text);
// A parameter's value for a link's query ("a b&c" -> "a%20b%26c").
std::string UrlPart(std::string_view text);

// The page around `body`: the head with the served style sheet, the
// navigation with `current` marked, and, when given, the served script.
struct Frame {
    std::string Title;
    std::string Current; // "today", "closings", "articles", "station", "chain"
    bool Chain = false;  // the chain's page in the navigation
    std::string Script;  // "/static/today.js" or empty
    bool LoggedIn = true;
};
std::string Page(const Frame& frame, const std::string& body);

} // namespace Html
