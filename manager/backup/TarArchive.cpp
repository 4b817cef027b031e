#include "backup/TarArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr std::size_t Block = 512;
constexpr std::size_t NameField = 100;
// ustar keeps a longer name's folders in a prefix field of its own.
constexpr std::size_t PrefixField = 155;
constexpr std::size_t PrefixAt = 345;

// Where a name is cut into prefix and name: at a '/' that leaves each part
// within its field; 0 when it fits the name field whole.
std::size_t PrefixCut(const std::string& name) {
    if (name.size() <= NameField) return 0;
    for (std::size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1))
        if (slash <= PrefixField && name.size() - slash - 1 <= NameField) return slash;
    return std::string::npos;
}

std::string Field(const std::string& header, std::size_t at, std::size_t width) {
    const std::string field = header.substr(at, width);
    return field.substr(0, field.find('\0'));
}

void PutOctal(std::string& header, std::size_t at, std::size_t width, uint64_t value) {
    // width - 1 digits and a NUL, as ustar writes them.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*llo", static_cast<int>(width - 1),
                  static_cast<unsigned long long>(value));
    header.replace(at, width - 1, digits, width - 1);
    header[at + width - 1] = '\0';
}

std::optional<uint64_t> Octal(const std::string& header, std::size_t at, std::size_t width) {
    uint64_t value = 0;
    std::size_t i = at;
    const std::size_t end = at + width;
    while (i < end && header[i] == ' ')
        ++i;
    bool any = false;
    for (; i < end && header[i] >= '0' && header[i] <= '7'; ++i) {
        value = value * 8 + static_cast<uint64_t>(header[i] - '0');
        any = true;
    }
    for (; i < end; ++i)
        if (header[i] != ' ' && header[i] != '\0') return std::nullopt;
    if (!any) return std::nullopt;
    return value;
}

uint64_t HeaderSum(const std::string& header) {
    uint64_t sum = 0;
    for (std::size_t i = 0; i < Block; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
    return sum;
}

} // namespace

namespace TarArchive {

bool SafeName(const std::string& name) {
    if (name.empty() || PrefixCut(name) == std::string::npos || name.front() == '/') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return name.find('\0') == std::string::npos;
}

std::string Write(const std::vector<ArchiveMember>& members) {
    std::string out;
    for (const ArchiveMember& member : members) {
        std::string header(Block, '\0');
        const std::size_t cut = PrefixCut(member.Name);
        if (cut == 0) {
            header.replace(0, member.Name.size(), member.Name);
        } else {
            header.replace(PrefixAt, cut, member.Name, 0, cut);
            header.replace(0, member.Name.size() - cut - 1, member.Name, cut + 1);
        }
        PutOctal(header, 100, 8, 0640); // mode
        PutOctal(header, 108, 8, 0);    // uid
        PutOctal(header, 116, 8, 0);    // gid
        PutOctal(header, 124, 12, member.Bytes.size());
        PutOctal(header, 136, 12, static_cast<uint64_t>(std::max<std::time_t>(member.Modified, 0)));
        header[156] = '0'; // a regular file
        header.replace(257, 6, "ustar\0", 6);
        header.replace(263, 2, "00");
        // The checksum: six octal digits, NUL, blank.
        char sum[8];
        std::snprintf(sum, sizeof sum, "%06llo",
                      static_cast<unsigned long long>(HeaderSum(header)));
        header.replace(148, 6, sum, 6);
        header[154] = '\0';
        header[155] = ' ';
        out += header;
        out += member.Bytes;
        out.append((Block - member.Bytes.size() % Block) % Block, '\0');
    }
    out.append(2 * Block, '\0');
    return out;
}

std::variant<std::vector<ArchiveMember>, std::string> Read(const std::string& bytes) {
    std::vector<ArchiveMember> members;
    std::size_t at = 0;
    while (true) {
        if (at + Block > bytes.size()) return std::string("the archive ends without its end mark");
        const std::string header = bytes.substr(at, Block);
        if (header == std::string(Block, '\0')) return members;
        const auto sum = Octal(header, 148, 8);
        if (!sum || *sum != HeaderSum(header))
            return "the header at byte " + std::to_string(at) + " is damaged";
        const auto size = Octal(header, 124, 12);
        const auto modified = Octal(header, 136, 12);
        if (!size || !modified) return "the header at byte " + std::to_string(at) + " is damaged";
        ArchiveMember member;
        member.Name = Field(header, 0, NameField);
        if (const std::string prefix = Field(header, PrefixAt, PrefixField); !prefix.empty())
            member.Name = prefix + "/" + member.Name;
        member.Modified = static_cast<std::time_t>(*modified);
        if (header[156] != '0' && header[156] != '\0')
            return member.Name + ": not a plain file in the archive";
        if (!SafeName(member.Name)) return "\"" + member.Name + "\": not a name to unpack";
        at += Block;
        if (*size > bytes.size() - at) return member.Name + ": cut short in the archive";
        member.Bytes = bytes.substr(at, static_cast<std::size_t>(*size));
        at += static_cast<std::size_t>((*size + Block - 1) / Block * Block);
        members.push_back(std::move(member));
    }
}

} // namespace TarArchive
