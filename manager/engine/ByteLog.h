#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The traffic log of the "RS232 Monitor" tab: "Rx" or "Tx" and the first 16
// bytes of each message in hexadecimal and as characters, while `LogRxTx`
// is ticked.
class ByteLog {
  public:
    // The list is cleared once it holds more than this many lines.
    static constexpr std::size_t MaxLines = 8191;
    static constexpr std::size_t VisibleLines = 14;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);

    // Adds the direction line and the byte lines, when enabled.
    void Log(std::string_view direction, std::string_view bytes);
    // The byte lines of up to 16 bytes, 8 a line (`LogBytes`).
    void LogBytes(std::string_view bytes);

    const std::vector<std::string>& Lines() const { return lines_; }
    // Index of the first line the window scrolls to (the last 14 visible).
    std::size_t TopLine() const;

    uint64_t Revision() const { return revision_; }

    // One line of the log: "41 42 ..  "AB"", padded when short.
    static std::string FormatLine(std::string_view bytes);

  private:
    void Add(std::string line);

    std::vector<std::string> lines_;
    bool enabled_ = false;
    uint64_t revision_ = 0;
};
