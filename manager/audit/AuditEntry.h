#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// One line of the audit log. The log fills in the sequence number, the
// previous entry's hash and the entry's own hash as it appends.
struct AuditEntry {
    uint64_t Sequence = 0;
    std::string Time;    // "2026-05-03T10:15:02+02:00": local time with its offset
    std::string User;    // the OS user the program runs as
    std::string Station; // the host's name
    std::string Program; // "window" or "vemo"
    std::string Action;  // one of AuditAction
    std::string Ecr;     // the registers concerned, "1,3"; "" for none
    std::string Details;
    std::string Previous; // hash of the entry before, GenesisHash for the first
    std::string Hash;

    // The hash that stands before the first entry.
    static const std::string GenesisHash;

    // The log holds UTF-8 (JSON text is): a field in the station's 8-bit
    // text (Windows-1252) is converted, as the line holds it. The log
    // appends an entry so made, so that it reads back as itself.
    void MakeUtf8();

    // The whole line, without its line end, and with the hash computed over
    // everything before it.
    std::string Line() const;
    // The line as the log holds it: the hash as the entry carries it, not
    // computed again (a changed entry's line shows the hash it was given).
    std::string StoredLine() const;
    // The entry a line holds, nullopt for one that is not an entry. The hash
    // is read as written, not checked.
    static std::optional<AuditEntry> Parse(std::string_view line);
    // The hash a line should carry: SHA-256 over the line up to its "hash"
    // member, which ends it. nullopt when the line does not end so.
    static std::optional<std::string> ExpectedHash(std::string_view line);

    // Seconds since the epoch of Time, nullopt when it does not read.
    std::optional<std::time_t> When() const;
    static std::string TimeText(std::time_t when);

    bool operator==(const AuditEntry&) const = default;

  private:
    // The line up to its "hash" member: what the hash covers.
    std::string Unhashed() const;
};

// The names of the actions, as they stand in the log.
namespace AuditAction {
inline constexpr std::string_view Zero = "zero";
inline constexpr std::string_view Program = "program";
inline constexpr std::string_view LoadConfFile = "load-conf-file";
inline constexpr std::string_view SaveConfFile = "save-conf-file";
inline constexpr std::string_view LoadDatabase = "load-database";
inline constexpr std::string_view ArticleEdit = "article-edit";
inline constexpr std::string_view ArticleInsert = "article-insert";
inline constexpr std::string_view ArticleDelete = "article-delete";
inline constexpr std::string_view ImageEdit = "image-edit";
inline constexpr std::string_view Import = "import";
inline constexpr std::string_view PriceBatch = "price-batch";
inline constexpr std::string_view Release = "release";
inline constexpr std::string_view Backup = "backup";
inline constexpr std::string_view Restore = "restore";
inline constexpr std::string_view Void = "void";
inline constexpr std::string_view Serve = "serve";
// The owner's pages (vemo web): a login, a refused one, a new password.
inline constexpr std::string_view WebLogin = "web-login";
inline constexpr std::string_view WebLoginFailed = "web-login-failed";
inline constexpr std::string_view WebPassword = "web-password";
} // namespace AuditAction
