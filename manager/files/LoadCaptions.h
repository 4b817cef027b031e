#pragma once

#include <string>
#include <string_view>

class CaptionTable;

// Replaces captions 0, 1, 2, ... in order from the counted lines of a
// translation file: the text between the first and the last apostrophe of a
// line. Lines without such a pair do not use up an entry. Returns false when
// the file cannot be read; the built-in texts then stay, without a message.
bool LoadCaptions(CaptionTable& captions, const std::string& path);
void LoadCaptionsFromText(CaptionTable& captions, std::string_view content);
