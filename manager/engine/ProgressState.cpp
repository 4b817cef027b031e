/*
 * Every change bumps the revision for the window to redraw. The item text and bar 1 skip equal
 * values, while the other setters always count as a change.
 */
#include "engine/ProgressState.h"

#include <algorithm>

void ProgressState::Start(std::string title) {
    visible_ = true;
    title_ = std::move(title);
    // Only bar 1 is reset here; the item text and bar 2 keep their values.
    bar1_ = 0;
    Changed();
}

void ProgressState::SetItemText(std::string text) {
    if (text == itemText_) return;
    itemText_ = std::move(text);
    Changed();
}

void ProgressState::SetBar1(int value) {
    value = std::clamp(value, 0, Maximum);
    if (value == bar1_) return;
    bar1_ = value;
    Changed();
}

void ProgressState::SetBar2(int value, bool visible) {
    bar2_ = std::clamp(value, 0, Maximum);
    bar2Visible_ = visible;
    Changed();
}

void ProgressState::Hide() {
    visible_ = false;
    bar2Visible_ = false;
    Changed();
}
