#pragma once

#include <string_view>

// The files the pages load from this server: the style sheet (the only
// thing served without a session, the login page wears it) and the script
// that follows today's sales. Kept in the program: nothing to install,
// nothing fetched from elsewhere.
namespace StaticFiles {
extern const std::string_view StyleSheet;
extern const std::string_view TodayScript;
} // namespace StaticFiles
