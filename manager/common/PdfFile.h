#pragma once

#include <string>
#include <vector>

// A PDF file around its objects, numbered from 1 in the order given, with
// the cross-reference table readers need to find them. `trailer` goes into
// the trailer's dictionary after /Size (at least "/Root 1 0 R").
std::string PdfFile(const std::vector<std::string>& objects, const std::string& trailer);
