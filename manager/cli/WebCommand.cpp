/*
 * Handles the web command: it splits the arguments into words and options, then either stores a
 * new password for the owner's pages or serves them until SIGINT or SIGTERM. IsWebCommand decides
 * from the raw arguments whether this path applies. RunWebCommand parses them, answers help,
 * resolves the data folder and hands over to SetPassword or Serve. Serve checks its options,
 * blocks the stop signals before the server's threads exist, runs the server on a thread of its
 * own and waits for a signal on the calling thread.
 */
#include "cli/WebCommand.h"

#include "audit/AuditTrail.h"
#include "cli/ExitCode.h"
#include "startup/DataFolder.h"
#include "web/WebApp.h"
#include "web/WebPassword.h"
#include "web/WebServer.h"

#include <charconv>
#include <csignal>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <optional>
#include <pthread.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

const char Usage[] =
    "usage: vemo [--data DIR] web [--listen ADDRESS] [--port N] [--db URL] [--articles FILE]\n"
    "            [--tls-cert FILE --tls-key FILE]\n"
    "       vemo [--data DIR] web passwd\n";

const char Help[] = "\n"
                    "Serves the owner's pages (today's sales, closings, articles, the station's\n"
                    "health and, with --db, the chain's shops) over HTTP, read only, until\n"
                    "SIGINT or SIGTERM. A password set with vemo web passwd is asked first.\n"
                    "\n"
                    "  --listen ADDRESS  the address to listen on (default 127.0.0.1: this\n"
                    "                    machine only; 0.0.0.0 or :: for every network)\n"
                    "  --port N          the port (default 8080; 0: any free port, said on\n"
                    "                    standard output)\n"
                    "  --db URL          a chain's server, postgresql://... (default: the data\n"
                    "                    folder's history.sqlite)\n"
                    "  --articles FILE   the article table for the low stock (default: the one\n"
                    "                    \"Default.txt\" names)\n"
                    "  --tls-cert FILE   HTTPS with this certificate (PEM, the chain), and\n"
                    "  --tls-key FILE    its key (PEM); the session cookie is then Secure\n"
                    "\n"
                    "web passwd reads the new password from standard input (twice, unechoed,\n"
                    "from a terminal) and keeps its Argon2id hash in web-password in the data\n"
                    "folder.\n"
                    "\n"
                    "Exit status: 0 stopped by a signal or password set, 1 the port or the\n"
                    "certificate cannot be had, 2 bad arguments.\n";

// Each long option this command accepts takes a value; any other word starting with "--" is
// refused, except --help.
const char* const ValueOptions[] = {"--data",     "--listen",   "--port",   "--db",
                                    "--articles", "--tls-cert", "--tls-key"};

// Positional words in order, each option at most once by name, and whether help was asked.
struct Arguments {
    std::vector<std::string> words; // "web", then "passwd"
    std::map<std::string, std::string> options;
    bool help = false;
};

// Options come as "--name=value" or "--name value", "--help" and "-h" set the flag, and anything
// else is a word; on a fault it sets error and returns nothing, e.g. a final "--port" gives
// "--port needs a value".
std::optional<Arguments> Split(const std::vector<std::string>& args, std::string& error) {
    Arguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string word = args[i], value;
        bool inlineValue = false;
        if (word.rfind("--", 0) == 0 && word.find('=') != std::string::npos) {
            value = word.substr(word.find('=') + 1);
            word = word.substr(0, word.find('='));
            inlineValue = true;
        }
        if (word == "--help" || word == "-h") {
            parsed.help = true;
        } else if (word.rfind("--", 0) == 0) {
            if (std::find(std::begin(ValueOptions), std::end(ValueOptions), word) ==
                std::end(ValueOptions)) {
                error = "unknown option " + word;
                return std::nullopt;
            }
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    error = word + " needs a value";
                    return std::nullopt;
                }
                // The next argument is taken as the value whatever it is, so "--listen --port"
                // makes "--port" the address.
                value = args[++i];
            }
            // A repeated option is refused rather than the last one winning.
            if (parsed.options.count(word)) {
                error = word + " given twice";
                return std::nullopt;
            }
            parsed.options[word] = value;
        } else {
            parsed.words.push_back(word);
        }
    }
    return parsed;
}

// Prints the message, then the usage text, and always gives the usage exit code.
int UsageError(std::FILE* err, const std::string& error) {
    std::fprintf(err, "vemo: %s\n%s", error.c_str(), Usage);
    return ExitCode::Usage;
}

// One line from `in`, without its end; unechoed when it is a terminal.
std::optional<std::string> ReadSecret(std::FILE* in, std::FILE* err, const char* prompt) {
    const int fd = ::fileno(in);
    const bool terminal = ::isatty(fd) != 0;
    termios before{};
    // Echo is turned off and the prompt shown only for a terminal; piped input is read silently as
    // it is.
    if (terminal) {
        std::fputs(prompt, err);
        std::fflush(err);
        ::tcgetattr(fd, &before);
        termios quiet = before;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    std::string line;
    int c = 0;
    bool any = false;
    // Reads up to the newline or the end of input; the newline itself is dropped.
    while ((c = std::fgetc(in)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (terminal) {
        ::tcsetattr(fd, TCSAFLUSH, &before);
        std::fputc('\n', err);
    }
    // A line ended by CR LF reads the same as one ended by LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // No character at all before the end of input gives no password; an empty line gives an empty
    // one.
    if (!any) return std::nullopt;
    return line;
}

int SetPassword(const std::string& dataFolder, std::FILE* in, std::FILE* err) {
    const auto password = ReadSecret(in, err, "New password for the owner's pages: ");
    if (!password) return UsageError(err, "no password given on standard input");
    // Asked twice only at a terminal, where the typing cannot be seen; piped input is taken once.
    if (::isatty(::fileno(in))) {
        const auto again = ReadSecret(in, err, "The same again: ");
        if (!again || *again != *password) {
            std::fprintf(err, "vemo: the two passwords differ; nothing changed\n");
            return ExitCode::Failed;
        }
    }
    if (auto problem = WebPassword::Store(dataFolder, *password)) {
        std::fprintf(err, "vemo: %s\n", problem->c_str());
        return ExitCode::Failed;
    }
    // Recorded only once the password is stored; problems the trail reports are printed but leave
    // the exit status at success.
    AuditTrail trail(dataFolder, "vemo");
    trail.Record(AuditAction::WebPassword, "", "the owner's pages' password set");
    for (const std::string& problem : trail.TakeProblems())
        std::fprintf(err, "vemo: %s\n", problem.c_str());
    std::fprintf(err, "vemo: password set (%s%s)\n", dataFolder.c_str(), WebPassword::FileName);
    return ExitCode::Success;
}

int Serve(const Arguments& parsed, const std::string& dataFolder, std::FILE* out, std::FILE* err) {
    const auto option = [&](const char* name) {
        const auto found = parsed.options.find(name);
        return found == parsed.options.end() ? std::string() : found->second;
    };
    WebListen listen;
    if (parsed.options.count("--listen")) listen.Host = option("--listen");
    if (parsed.options.count("--port")) {
        const std::string text = option("--port");
        int port = -1;
        const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), port);
        // The whole text must be a number from 0 to 65535: "80x" and "-1" are refused, and 0
        // leaves the port to the server, which prints it below.
        if (problem != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535)
            return UsageError(err, "--port takes 0 to 65535");
        listen.Port = port;
    }
    listen.TlsCert = option("--tls-cert");
    listen.TlsKey = option("--tls-key");
    // The TLS files come both or neither; with both, the settings mark the pages as served over
    // TLS.
    if (listen.TlsCert.empty() != listen.TlsKey.empty())
        return UsageError(err, "--tls-cert and --tls-key go together");
    const std::string url = option("--db");
    if (!url.empty() && url.rfind("postgresql://", 0) != 0 && url.rfind("postgres://", 0) != 0)
        return UsageError(err, "--db takes a chain's server, postgresql://...");

    WebSettings settings;
    settings.DataFolder = dataFolder;
    settings.ServerUrl = url;
    settings.ArticlesPath = option("--articles");
    settings.Tls = !listen.TlsCert.empty();
    std::string passwordProblem;
    // A password that cannot be loaded is told but does not stop the server from starting.
    if (!WebPassword::Load(dataFolder, passwordProblem))
        std::fprintf(err, "vemo: %s: no one can log in until then\n", passwordProblem.c_str());

    // SIGINT and SIGTERM are taken by this thread alone, waiting below: the
    // server's threads, started after, inherit them blocked.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    // The pool's threads share two malloc arenas instead of one each, so
    // that what a burst of requests took is given back at rest.
    mallopt(M_ARENA_MAX, 2);
    WebApp app(settings);
    WebServer server(app, listen);
    if (auto problem = server.Bind()) {
        std::fprintf(err, "vemo: %s\n", problem->c_str());
        return ExitCode::Failed;
    }
    const std::string host =
        listen.Host.find(':') != std::string::npos ? "[" + listen.Host + "]" : listen.Host;
    std::fprintf(out, "vemo web: serving %s://%s:%d/\n", server.Tls() ? "https" : "http",
                 host.c_str(), server.Port());
    std::fflush(out);
    // The calling thread waits for the server to report it runs, then blocks for a signal.
    std::thread serving([&server] { server.Run(); });
    server.WaitUntilRunning();
    int signal = 0;
    // Either signal stops the server the same way; which one came is not used.
    sigwait(&stopping, &signal);
    // Stop comes before join, so the serving thread is told to end before it is waited for.
    server.Stop();
    serving.join();
    return ExitCode::Success;
}

} // namespace

// Finds the first word that is neither an option nor the value of --data or --capture; the command
// is web only when that word is "web", e.g. "--data /d web passwd" gives true and "status web"
// false.
bool IsWebCommand(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--data" || word == "--capture") {
            ++i;
            continue;
        }
        if (word.rfind("--", 0) == 0 || word == "-h") continue;
        return word == "web";
    }
    return false;
}

int RunWebCommand(const std::vector<std::string>& args, const std::string& programDir,
                  std::FILE* in, std::FILE* out, std::FILE* err) {
    std::string error;
    const auto parsed = Split(args, error);
    if (!parsed) return UsageError(err, error);
    if (parsed->help) {
        std::fputs(Usage, out);
        std::fputs(Help, out);
        return ExitCode::Success;
    }
    // A second word may only be "passwd"; with just "web" the pages are served.
    const bool passwd = parsed->words.size() == 2 && parsed->words[1] == "passwd";
    if (parsed->words.size() > 1 && !passwd)
        return UsageError(err, "web takes no word " + parsed->words[1]);
    const auto given = parsed->options.find("--data");
    const std::string requested = given == parsed->options.end() ? "" : given->second;
    // A folder named with --data must exist; without --data the folders are resolved from the
    // program's folder alone.
    if (!requested.empty() && !std::filesystem::is_directory(requested))
        return UsageError(err, requested + ": no such folder");
    const DataFolders folders = ResolveDataFolders(programDir, requested);
    if (!folders.error.empty()) {
        std::fprintf(err, "vemo: %s\n", folders.error.c_str());
        return ExitCode::Usage;
    }
    if (passwd) {
        // Options other than --data are refused for passwd, e.g. "web passwd --port 80".
        for (const auto& [name, value] : parsed->options)
            if (name != "--data") return UsageError(err, "web passwd takes no " + name);
        return SetPassword(folders.data, in, err);
    }
    return Serve(*parsed, folders.data, out, err);
}
