#pragma once

#include <array>
#include <string>

// The 228 texts the station shows, in the order "Captions.txt" replaces them.
// Starts with the built-in English texts; a translation file replaces them.
class CaptionTable {
  public:
    static constexpr int Count = 228;

    CaptionTable();

    // Entry n, or an empty text for a number outside the table, so that a
    // wrong index shows nothing rather than crashing the station.
    const std::string& Caption(int n) const;
    void SetCaption(int n, std::string text);

  private:
    std::array<std::string, Count> entries_;
};
