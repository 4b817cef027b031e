#pragma once

struct EcrConfigImage;

namespace fuzz {

// The counts that walk the tables stay within them, and no text is longer
// than the register field it goes to.
void RequireWithinTables(const EcrConfigImage& image);

// Whatever the image holds, the station can save it and load the file back,
// and a second save of what it loaded is the same file.
void RequireSavedFileLoadsBack(const EcrConfigImage& image);

} // namespace fuzz
