#pragma once

#include <cstdint>
#include <string>

// The progress display of a transfer: a title, the completion text with the
// item being read, and two bars running to 100 (the second one only while
// programming).
class ProgressState {
  public:
    static constexpr int Maximum = 100;

    bool Visible() const { return visible_; }
    const std::string& Title() const { return title_; }
    const std::string& ItemText() const { return itemText_; }
    int Bar1() const { return bar1_; }
    int Bar2() const { return bar2_; }
    bool Bar2Visible() const { return bar2Visible_; }

    // Shows the title and the first bar at 0.
    void Start(std::string title);
    void SetItemText(std::string text);
    // Clamped to 0..100.
    void SetBar1(int value);
    void SetBar2(int value, bool visible);
    // Hides the title, the completion text and both bars.
    void Hide();

    uint64_t Revision() const { return revision_; }

  private:
    void Changed() { ++revision_; }

    bool visible_ = false;
    std::string title_;
    std::string itemText_;
    int bar1_ = 0;
    int bar2_ = 0;
    bool bar2Visible_ = false;
    uint64_t revision_ = 0;
};
