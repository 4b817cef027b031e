/*
 * Passes a port-release request between `vemo release` and a running `vemo serve` through two
 * files in the data folder. RunRelease checks its words, writes the request with the time and
 * user, and polls every 50 ms for the answer until ten seconds pass or an interrupt is noted;
 * without an answer it removes the request again. On the serving side, Turn claims the request by
 * renaming it, reads and deletes it, and lets Carry parse it and check its age and register before
 * handing it to ReleasedPorts. Turn then writes the outcome as the answer, and hands every turn on
 * to ReleasedPorts whether or not a request came.
 */
#include "cli/PortRelease.h"

#include "audit/AuditTrail.h"
#include "cli/ExitCode.h"
#include "cli/FolderCommands.h"
#include "cli/Interrupt.h"
#include "common/WholeFile.h"
#include "image/EcrFlags.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int DefaultMinutes = ReleasedPorts::DefaultMinutes;
constexpr int MostMinutes = ReleasedPorts::MostMinutes;
// How long `vemo release` waits for the station's answer: it looks for
// requests about once a second.
constexpr std::chrono::seconds AnswerWait{10};
// A request older than its asker waits (or from a clock far ahead) was left
// by a command that is gone: carrying it out later would let go of a port
// nobody asked for any more.
constexpr std::time_t StaleAfter = 20;

// Readable by all: a request written by root (sudo) is read by the
// service's own user, and holds nothing secret.
bool WriteWhole(const std::string& path, const std::string& text) {
    // Written beside the target and renamed into place, so a reader polling for the file sees
    // either no file or the whole text, never a part. The fchmod repeats the mode because the mode
    // given to open is reduced by the umask.
    const std::string beside = path + ".part";
    const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ::fchmod(fd, 0644) == 0 &&
              ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Closed even when an earlier step failed, and a failed close fails the write as well.
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    return ok && ::rename(beside.c_str(), path.c_str()) == 0;
}

// Accepts only a whole decimal integer: "12" gives 12, while "", "12x" or " 12" give nothing.
// Since from_chars takes no plus sign, "+3" is refused too.
std::optional<int> Number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

PortReleases::PortReleases(std::string dataFolder, ReleasableLink& link, const Station& station,
                           Tell tell)
    : dataFolder_(std::move(dataFolder)), ports_(link, station, std::move(tell)) {}

// The name of a file's owner, as the system knows it.
std::string OwnerOf(const std::string& path) {
    struct stat status {};
    // A file that cannot be examined gives an empty name, which Carry takes as no owner to add.
    if (::stat(path.c_str(), &status) != 0) return {};
    if (const struct passwd* entry = ::getpwuid(status.st_uid); entry && entry->pw_name)
        return entry->pw_name;
    // A uid with no name in the user database is shown by number, as "uid 1001".
    return "uid " + std::to_string(status.st_uid);
}

ReleasedPorts::Outcome PortReleases::Carry(const std::string& request, const std::string& owner,
                                           Clock::time_point now) {
    // "3 30 at=T by=root" splits into number "3", what "30", asked "at=T" and rest " by=root";
    // leading spaces and trailing line ends are then trimmed from rest.
    std::istringstream words(request);
    std::string number, what, asked, rest;
    words >> number >> what >> asked;
    std::getline(words, rest);
    rest.erase(0, rest.find_first_not_of(' '));
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r'))
        rest.pop_back();
    // Who asked, as the asking command knew its user (sudo included), and
    // the file's owner, which the asker cannot choose.
    std::string asker = rest.starts_with("by=") ? rest.substr(3) : std::string();
    // The owner is added unless the stated asker already begins with it: "by=root" in a file owned
    // by root stays "root", while "by=ops" in a file owned by root becomes "ops, request file
    // owned by root".
    if (!owner.empty() && !asker.starts_with(owner))
        asker += (asker.empty() ? "" : ", ") + std::string("request file owned by ") + owner;
    std::optional<std::time_t> at;
    if (asked.starts_with("at=")) {
        long long value = 0;
        const auto [end, error] =
            std::from_chars(asked.data() + 3, asked.data() + asked.size(), value);
        // The at= value must be digits all through and not empty; anything else leaves the time
        // unknown.
        if (error == std::errc() && end == asked.data() + asked.size() && asked.size() > 3)
            at = static_cast<std::time_t>(value);
    }
    const std::time_t wall = std::time(nullptr);
    // Only requests within 20 seconds of the wall clock either way pass: one written 25 seconds
    // ago, or stamped 25 seconds ahead, is refused, and so is one with no time.
    if (!at || wall - *at > StaleAfter || *at - wall > StaleAfter)
        return {false, "a request left behind (" + (asked.empty() ? "no time" : asked) +
                           ") is not carried out"};
    const auto ecr = Number(number);
    // Registers count from 1 to EcrCount.
    if (!ecr || *ecr < 1 || *ecr > EcrCount) return {false, "no register \"" + number + "\""};
    // "back" takes the port back; any other second word must parse as a whole number, which
    // Release receives as the minutes.
    if (what == "back") return ports_.TakeBack(*ecr, asker);
    const auto minutes = Number(what);
    if (!minutes) return {false, "\"" + what + "\" is no time"};
    return ports_.Release(*ecr, *minutes, now, asker);
}

void PortReleases::Turn(Clock::time_point now) {
    const std::string request = dataFolder_ + PortReleaseFiles::RequestName;
    const std::string claimed = request + ".taken";
    // Renaming claims the request, so the same request cannot be carried out twice, and a request
    // written after this point waits for the next turn. With no request the rename fails and only
    // the released ports are turned.
    if (::rename(request.c_str(), claimed.c_str()) == 0) {
        auto content = ReadWholeFile(claimed);
        const std::string owner = OwnerOf(claimed);
        std::error_code ignored;
        // The claimed copy is removed before the request is carried out, so nothing below can
        // leave it to be carried again.
        fs::remove(claimed, ignored);
        const auto outcome =
            std::holds_alternative<std::string>(content)
                ? Carry(std::get<std::string>(content), owner, now)
                : ReleasedPorts::Outcome{false, "the request cannot be read: " +
                                                    std::get<FileError>(content).Message};
        // The answer's first line is "ok" or "error"; RunRelease prints everything after that
        // line.
        WriteWhole(dataFolder_ + PortReleaseFiles::AnswerName,
                   std::string(outcome.Done ? "ok\n" : "error\n") + outcome.Text + "\n");
    }
    ports_.Turn(now);
}

int RunRelease(const std::vector<std::string>& words, const std::string& dataFolder, std::FILE* out,
               std::FILE* err) {
    const auto usage = [&](const std::string& problem) {
        std::fprintf(err, "vemo: %s\nusage: %s\n", problem.c_str(),
                     FolderCommandUsage("release").c_str());
        return ExitCode::Usage;
    };
    // usage prints the problem with the release usage line and returns ExitCode::Usage.
    if (words.empty()) return usage("release needs a register N");
    const auto ecr = Number(words[0]);
    if (!ecr || *ecr < 1 || *ecr > EcrCount)
        return usage("\"" + words[0] + "\" is not a register number 1 to 8");
    // With no option the request asks for DefaultMinutes.
    std::string what = std::to_string(DefaultMinutes);
    for (std::size_t at = 1; at < words.size(); ++at) {
        std::string word = words[at], value;
        // Options take "--for=30" or "--for 30"; "--back" must have no value. A later option
        // replaces an earlier one, so "--back --for 5" asks for five minutes.
        const bool hasValue = word.find('=') != std::string::npos;
        if (hasValue) {
            value = word.substr(word.find('=') + 1);
            word.resize(word.find('='));
        }
        if (word == "--back" && !hasValue) {
            what = "back";
        } else if (word == "--for") {
            // "--for" as the last word has no value, and the empty text is refused below.
            if (!hasValue && at + 1 < words.size()) value = words[++at];
            const auto minutes = Number(value);
            if (!minutes || *minutes < 1 || *minutes > MostMinutes)
                return usage("--for: \"" + value + "\" is not a number of minutes 1 to " +
                             std::to_string(MostMinutes));
            what = value;
        } else {
            return usage(word.compare(0, 2, "--") == 0 ? word + " is not an option of release"
                                                       : "unexpected \"" + word + "\"");
        }
    }
    const std::string answer = dataFolder + PortReleaseFiles::AnswerName;
    std::error_code ignored;
    // An old answer is removed first so the wait below cannot take it for the answer to this
    // request.
    fs::remove(answer, ignored);
    // Withdrawn if the command is interrupted or hung up on while it waits.
    InstallInterruptHandler();
    const std::string request = dataFolder + PortReleaseFiles::RequestName;
    // As "3 30 at=T by=USER": the register as typed, the minutes or "back", the current time in
    // seconds and the user.
    if (!WriteWhole(request, words[0] + " " + what + " at=" + std::to_string(std::time(nullptr)) +
                                 " by=" + AuditTrail::CurrentUser() + "\n")) {
        std::fprintf(err, "vemo: %s%s: cannot be written (%s)\n", dataFolder.c_str(),
                     PortReleaseFiles::RequestName, std::strerror(errno));
        return ExitCode::Failed;
    }
    const auto deadline = std::chrono::steady_clock::now() + AnswerWait;
    // Polls every 50 ms, about twenty times as often as the station looks for requests.
    while (std::chrono::steady_clock::now() < deadline) {
        if (Interrupted()) {
            fs::remove(request, ignored);
            std::fprintf(err, "vemo: interrupted: the request is withdrawn\n");
            return ExitCode::Failed;
        }
        auto content = ReadWholeFile(answer);
        if (auto* text = std::get_if<std::string>(&content)) {
            fs::remove(answer, ignored);
            // An answer starting "ok\n" succeeds and its text goes to out; anything else goes to
            // err behind "vemo: ". A text with no line end is printed whole, since find gives npos
            // and npos + 1 wraps to 0.
            const bool ok = text->rfind("ok\n", 0) == 0;
            const std::string said = text->substr(text->find('\n') + 1);
            std::fprintf(ok ? out : err, "%s%s", ok ? "" : "vemo: ", said.c_str());
            return ok ? ExitCode::Success : ExitCode::Failed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Nobody took the request in time, so it is withdrawn rather than left for a station started
    // later.
    fs::remove(dataFolder + PortReleaseFiles::RequestName, ignored);
    std::fprintf(err, "vemo: no running vemo serve on %s took the request\n", dataFolder.c_str());
    return ExitCode::Failed;
}
