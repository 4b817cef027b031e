// Arbitrary bytes as the audit log: the chain's verifier, the reading for the
// log's view and the entry parser. Nothing may crash, and the verdicts must
// agree with each other and with the lines there are.
#include "audit/AuditLog.h"

#include "FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t lines =
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) +
        (bytes.empty() || bytes.back() == '\n' ? 0 : 1);
    const int fd = ::memfd_create("audit.log", 0);
    if (fd < 0) return 0;
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
        const AuditLog log("/proc/self/fd/" + std::to_string(fd));
        auto verified = log.Verify();
        auto reading = log.ReadVerified();
        auto read = log.Read();
        fuzz::Require(std::holds_alternative<AuditVerdict>(verified), "a log in memory reads");
        const AuditVerdict& verdict = std::get<AuditVerdict>(verified);
        fuzz::Require(verdict.Entries <= lines, "no more entries than lines");
        fuzz::Require(verdict.Holds == (verdict.FirstBadLine == 0), "a break has a line");
        fuzz::Require(verdict.Holds || verdict.FirstBadLine <= lines + 1, "the break is a line");
        fuzz::Require(std::is_sorted(verdict.TornLines.begin(), verdict.TornLines.end()),
                      "torn lines in order");
        for (std::size_t torn : verdict.TornLines)
            fuzz::Require(torn >= 1 && torn <= lines, "a torn line is a line");
        const auto& view = std::get<AuditReading>(reading);
        fuzz::Require(view.Verdict.Entries == verdict.Entries &&
                          view.Verdict.FirstBadLine == verdict.FirstBadLine &&
                          view.Verdict.TornLines == verdict.TornLines,
                      "one reading gives the verifier's verdict");
        const auto& entries = std::get<std::vector<AuditEntry>>(read);
        fuzz::Require(entries.size() == view.Entries.size(), "the view holds every entry");
        // An entry written back is one line, and reads back as itself.
        for (const AuditEntry& entry : entries) {
            fuzz::Require(entry.Line().find('\n') == std::string::npos, "an entry is one line");
            fuzz::Require(AuditEntry::Parse(entry.StoredLine()) == entry,
                          "an entry read reads back as itself");
            AuditEntry converted = entry;
            converted.MakeUtf8();
            fuzz::Require(converted == entry, "an entry read is UTF-8");
        }
        // With a newest hash that no entry has, a holding chain does not
        // reach it.
        auto withNewest = log.Verify(std::string(64, 'f'));
        if (const auto* other = std::get_if<AuditVerdict>(&withNewest); other && verdict.Holds)
            fuzz::Require(!other->Holds || verdict.NewestHash == std::string(64, 'f'),
                          "a hash the log lacks is not reached");
    }
    ::close(fd);
    return 0;
}
