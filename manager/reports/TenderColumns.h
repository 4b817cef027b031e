#pragma once

#include <string>

class CaptionTable;
struct EcrConfigImage;

// Tender-table entry k (1..8) as the totals and cashiers reports show it: a
// foreign currency under its own name and in its own decimals, the others
// under "Check", "Other Tenders", "Tender 4" ... "Tender 8" in the station's
// amount decimals.

// The tender is shown under its own description rather than a caption.
bool TenderNamedByDescr(const EcrConfigImage& image, int k);

std::string TenderLabel(const EcrConfigImage& image, const CaptionTable& captions, int k);

// `value` right-aligned in `width` characters; width 0 gives the plain figure.
std::string TenderAmount(const EcrConfigImage& image, int k, double value, int width);
