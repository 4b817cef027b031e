#pragma once

#include "common/Utf8Text.h"

#include <optional>
#include <string>
#include <string_view>

// Text between UTF-8 and the table's code page (a name CodePageName gives,
// "IBM850", "windows-1252" ...), through the C library's converters.
class CodePageText {
  public:
    explicit CodePageText(std::string_view codePage);
    ~CodePageText();
    CodePageText(const CodePageText&) = delete;
    CodePageText& operator=(const CodePageText&) = delete;

    const std::string& CodePage() const { return codePage_; }
    // False when the C library has no converter for the code page.
    bool Known() const { return toTable_ != Closed && fromTable_ != Closed; }

    // The table's bytes for a UTF-8 text, or nothing when the code page has
    // no place for one of its characters.
    std::optional<std::string> FromUtf8(std::string_view text) const;
    // The table's bytes as UTF-8; a byte the code page leaves undefined
    // becomes U+FFFD.
    std::string ToUtf8(std::string_view bytes) const;

  private:
    static inline void* const Closed = reinterpret_cast<void*>(-1);
    std::string codePage_;
    void* toTable_ = Closed;
    void* fromTable_ = Closed;
};
