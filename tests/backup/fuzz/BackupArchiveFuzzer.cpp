// Arbitrary bytes as a backup archive, before anything is unpacked: the tar
// reader and the manifest check. Nothing may crash; a member accepted has a
// name that stays in the folder it is unpacked into, and what is read
// writes back to the same members.
#include "backup/BackupArchive.h"
#include "backup/TarArchive.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto read = TarArchive::Read(bytes);
    if (auto* members = std::get_if<std::vector<ArchiveMember>>(&read)) {
        for (const ArchiveMember& member : *members)
            fuzz::Require(TarArchive::SafeName(member.Name), "a member stays in its folder");
        auto again = TarArchive::Read(TarArchive::Write(*members));
        const auto* back = std::get_if<std::vector<ArchiveMember>>(&again);
        fuzz::Require(back && back->size() == members->size(), "members write back");
        for (std::size_t at = 0; back && at < back->size(); ++at)
            fuzz::Require((*back)[at].Name == (*members)[at].Name &&
                              (*back)[at].Bytes == (*members)[at].Bytes,
                          "a member writes back as itself");
    }
    const int fd = ::memfd_create("backup.tar", 0);
    if (fd < 0) return 0;
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
        auto opened = OpenBackup("/proc/self/fd/" + std::to_string(fd));
        if (auto* members = std::get_if<std::vector<ArchiveMember>>(&opened))
            for (const ArchiveMember& member : *members)
                fuzz::Require(member.Name != BackupMembers::Manifest &&
                                  TarArchive::SafeName(member.Name),
                              "an archive opened holds only checked members");
    }
    ::close(fd);
    return 0;
}
