#pragma once

#include "DbfBuilder.h"
#include "articles/MdxTags.h"

#include <string>
#include <vector>

// A production index file as the desktop database program leaves it: the
// tag table at 544, each tag's header on a page of its own.
inline std::string BuildMdx(const std::vector<MdxTag>& tags) {
    std::string bytes(2048 + 512 * tags.size(), '\0');
    bytes[28] = static_cast<char>(tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const std::size_t entry = 544 + 32 * i;
        const uint32_t page = 4 + static_cast<uint32_t>(i);
        bytes.replace(entry, 4, LittleEndian(page, 4));
        bytes.replace(entry + 4, tags[i].Name.size(), tags[i].Name);
        bytes.replace(page * 512 + 24, tags[i].KeyExpression.size(), tags[i].KeyExpression);
        bytes[page * 512 + 245] = tags[i].HasForClause ? 1 : 0;
    }
    return bytes;
}
