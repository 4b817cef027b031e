#include "cli/PortRelease.h"

#include "audit/AuditTrail.h"
#include "cli/ExitCode.h"
#include "cli/FolderCommands.h"
#include "cli/ListeningLink.h"
#include "common/WholeFile.h"
#include "engine/Station.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A release without --for: long enough for a service tool's session.
constexpr int DefaultMinutes = 10;
constexpr int MostMinutes = 24 * 60;
// How long `vemo release` waits for the station's answer: it looks for
// requests about once a second.
constexpr std::chrono::seconds AnswerWait{10};

bool WriteWhole(const std::string& path, const std::string& text) {
    const std::string beside = path + ".part";
    const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0660);
    bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    return ok && ::rename(beside.c_str(), path.c_str()) == 0;
}

std::optional<int> Number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

int DeviceOpenedByOthers(const std::string& device) {
    std::error_code error;
    const fs::path target = fs::canonical(device, error);
    if (error) return 0;
    int opened = 0;
    const std::string self = std::to_string(::getpid());
    for (const auto& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        if (pid == self || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code unreadable;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", unreadable)) {
            std::error_code gone;
            if (fs::read_symlink(fd.path(), gone) == target) ++opened;
        }
    }
    return opened;
}

PortReleases::PortReleases(std::string dataFolder, ListeningLink& link, const Station& station,
                           Tell tell)
    : dataFolder_(std::move(dataFolder)), link_(link), station_(station), tell_(std::move(tell)) {}

std::string PortReleases::PortOf(int ecr) const {
    return PortsConfig::PortToOpen(station_.ports().portNames[static_cast<std::size_t>(ecr)]);
}

void PortReleases::TakeBack(int ecr, const std::string& why) {
    const auto at = static_cast<std::size_t>(ecr);
    if (!released_[at]) return;
    released_[at].reset();
    link_.Reclaim(ecr);
    const std::string text =
        "port " + PortOf(ecr) + " of register " + std::to_string(ecr) + " taken back (" + why + ")";
    Audit::Record(AuditAction::Release, std::to_string(ecr), text);
    tell_(false, text);
}

std::string PortReleases::Carry(const std::string& request, Clock::time_point now, bool& ok) {
    ok = false;
    std::istringstream words(request);
    std::string number, what;
    words >> number >> what;
    const auto ecr = Number(number);
    if (!ecr || *ecr < 1 || *ecr > EcrCount) return "no register \"" + number + "\"";
    const std::string port = PortOf(*ecr);
    if (port.empty()) return "register " + number + " has no port";
    const auto at = static_cast<std::size_t>(*ecr);
    if (what == "back") {
        if (!released_[at]) return "the port of register " + number + " is not let go of";
        TakeBack(*ecr, "on request");
        ok = true;
        return "port " + port + " of register " + number + " taken back";
    }
    const auto minutes = Number(what);
    if (!minutes || *minutes < 1 || *minutes > MostMinutes) return "\"" + what + "\" is no time";
    link_.Release(*ecr);
    released_[at] = Released{now + std::chrono::minutes(*minutes), DeviceOpenedByOthers(port)};
    const std::string text = "port " + port + " of register " + number + " let go of for " +
                             std::to_string(*minutes) + " min";
    Audit::Record(AuditAction::Release, number, text);
    tell_(true, text);
    ok = true;
    return text;
}

void PortReleases::Turn(Clock::time_point now) {
    const std::string request = dataFolder_ + PortReleaseFiles::RequestName;
    const std::string claimed = request + ".taken";
    if (::rename(request.c_str(), claimed.c_str()) == 0) {
        auto content = ReadWholeFile(claimed);
        std::error_code ignored;
        fs::remove(claimed, ignored);
        bool ok = false;
        const std::string text =
            Carry(std::holds_alternative<std::string>(content) ? std::get<std::string>(content)
                                                               : std::string(),
                  now, ok);
        WriteWhole(dataFolder_ + PortReleaseFiles::AnswerName,
                   std::string(ok ? "ok\n" : "error\n") + text + "\n");
    }
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        auto& released = released_[static_cast<std::size_t>(ecr)];
        if (!released) continue;
        if (now >= released->until) {
            TakeBack(ecr, "its time is up");
            continue;
        }
        const bool held = DeviceOpenedByOthers(PortOf(ecr)) > released->openedBefore;
        if (held)
            released->seenHeld = true;
        else if (released->seenHeld)
            TakeBack(ecr, "the port is free again");
    }
}

int RunRelease(const std::vector<std::string>& words, const std::string& dataFolder, std::FILE* out,
               std::FILE* err) {
    const auto usage = [&](const std::string& problem) {
        std::fprintf(err, "vemo: %s\nusage: %s\n", problem.c_str(),
                     FolderCommandUsage("release").c_str());
        return ExitCode::Usage;
    };
    if (words.empty()) return usage("release needs a register N");
    const auto ecr = Number(words[0]);
    if (!ecr || *ecr < 1 || *ecr > EcrCount)
        return usage("\"" + words[0] + "\" is not a register number 1 to 8");
    std::string what = std::to_string(DefaultMinutes);
    for (std::size_t at = 1; at < words.size(); ++at) {
        std::string word = words[at], value;
        const bool hasValue = word.find('=') != std::string::npos;
        if (hasValue) {
            value = word.substr(word.find('=') + 1);
            word.resize(word.find('='));
        }
        if (word == "--back" && !hasValue) {
            what = "back";
        } else if (word == "--for") {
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
    fs::remove(answer, ignored);
    if (!WriteWhole(dataFolder + PortReleaseFiles::RequestName, words[0] + " " + what + "\n")) {
        std::fprintf(err, "vemo: %s%s: cannot be written (%s)\n", dataFolder.c_str(),
                     PortReleaseFiles::RequestName, std::strerror(errno));
        return ExitCode::Failed;
    }
    const auto deadline = std::chrono::steady_clock::now() + AnswerWait;
    while (std::chrono::steady_clock::now() < deadline) {
        auto content = ReadWholeFile(answer);
        if (auto* text = std::get_if<std::string>(&content)) {
            fs::remove(answer, ignored);
            const bool ok = text->rfind("ok\n", 0) == 0;
            const std::string said = text->substr(text->find('\n') + 1);
            std::fprintf(ok ? out : err, "%s%s", ok ? "" : "vemo: ", said.c_str());
            return ok ? ExitCode::Success : ExitCode::Failed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    fs::remove(dataFolder + PortReleaseFiles::RequestName, ignored);
    std::fprintf(err, "vemo: no running vemo serve on %s took the request\n", dataFolder.c_str());
    return ExitCode::Failed;
}
