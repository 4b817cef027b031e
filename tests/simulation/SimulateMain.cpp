// vemo_simulate: the whole station against simulated registers, from seeds.
//
//   vemo_simulate --seeds N [--first S] [--steps K]   N seeds from S (default 1)
//   vemo_simulate --seed S [--steps K]                 one seed
//   vemo_simulate --replay FILE... [--shrink]          event lists played back
//                                                      (--shrink: a failing one shrunk)
//   vemo_simulate --fresh N [--steps K]                N seeds never chosen by anyone:
//                                                      taken from the clock and printed
//   vemo_simulate --sabotage NAME --seeds N ...        the station with one deliberate
//                                                      fault: exit 0 once an invariant
//                                                      catches it (--sabotage list names them)
//
// A seed that breaks an invariant is printed with the shortest event list
// that still breaks it (--no-shrink leaves it whole, --shrink-at-most M
// shrinks only the first M failing seeds; --save DIR writes it
// there as seed-S.txt; --keep-going plays every step of a seed that has
// failed, counting what breaks after). Exit status 0 only when no invariant broke; the
// last line counts seeds (or lists), steps and violations.
#include "EventList.h"
#include "Oracle.h"
#include "Sabotage.h"
#include "Shrinker.h"
#include "Simulation.h"
#include "World.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace vemo::simulation;

namespace {

// Command-line settings; by default seeds are played from 1 with 200 steps each, and every failing
// seed is shrunk.
struct Options {
    uint64_t first = 1;
    // Zero means no seed run was asked for; Parse then accepts the command only with replay files
    // or the sabotage list.
    uint64_t seeds = 0;
    std::size_t steps = 200;
    bool shrink = true;
    // All bits set means no limit; ReportFailure counts it down by one for each seed it shrinks.
    uint64_t mostShrunk = ~uint64_t{0};
    bool keepGoing = false;
    // Replayed lists are shrunk only with --shrink, unlike failing seeds, which are shrunk by
    // default.
    bool shrinkReplays = false;
    std::string saveDir;
    std::vector<std::string> replay;
    // Seeds left out of a range: each one hits a fault kept in findings/,
    // which the findings run shows; the range guards against new ones.
    std::set<uint64_t> skip;
    // Set only when --sabotage names a sabotage that SabotageNamed knows.
    std::optional<Sabotage> sabotage;
    bool listSabotages = false;
};

// Printed on stderr whenever Parse fails; main then exits with 2.
void Usage() {
    std::fprintf(stderr, "usage: vemo_simulate --seeds N [--first S] [--steps K] [--no-shrink] "
                         "[--shrink-at-most M] [--keep-going] [--save DIR] [--skip S,...]\n"
                         "       (any run) [--zero-after-read=no] [--closings]\n"
                         "       vemo_simulate --seed S [--steps K] [--no-shrink] [--save DIR]\n"
                         "       vemo_simulate --fresh N [--steps K] [--no-shrink]\n"
                         "       vemo_simulate --replay FILE... [--keep-going] [--shrink]\n"
                         "       vemo_simulate --sabotage NAME|list [--seeds N] [--steps K]\n");
}

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that takes a value matches only when another argument follows, so a trailing
        // "--seeds" falls to the final else and fails the parse.
        const bool hasValue = i + 1 < argc;
        if (arg == "--seeds" && hasValue) {
            // strtoull gives 0 for text that is not a number, so "--seeds x" leaves no seeds to
            // run.
            options.seeds = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--first" && hasValue) {
            options.first = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--seed" && hasValue) {
            // --seed is --first plus a count of one; a later --seeds or --first on the command
            // line overrides either part.
            options.first = std::strtoull(argv[++i], nullptr, 10);
            options.seeds = 1;
        } else if (arg == "--steps" && hasValue) {
            options.steps = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--skip" && hasValue) {
            // The list is split on commas; for example "3,17,40" adds 3, 17 and 40 to the skip
            // set, and repeated --skip options add up.
            std::stringstream list(argv[++i]);
            std::string seed;
            while (std::getline(list, seed, ','))
                options.skip.insert(std::strtoull(seed.c_str(), nullptr, 10));
        } else if (arg == "--closings") {
            // These three options set static switches before any run starts, so they apply in
            // every mode.
            World::KeepHistory(true);
        } else if (arg == "--zero-after-read") {
            Oracle::JudgeZeroAfterRead(true);
        } else if (arg == "--zero-after-read=no") {
            Oracle::JudgeZeroAfterRead(false);
        } else if (arg == "--keep-going") {
            options.keepGoing = true;
        } else if (arg == "--no-shrink") {
            options.shrink = false;
        } else if (arg == "--shrink") {
            options.shrinkReplays = true;
        } else if (arg == "--shrink-at-most" && hasValue) {
            options.mostShrunk = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--fresh" && hasValue) {
            options.seeds = std::strtoull(argv[++i], nullptr, 10);
            // Seeds nobody has looked at: from the clock, far above the
            // ranges the tree's own runs use.
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            // The first seed lies between 1,000,000 and 4,000,999,999. Example:
            // 1,234,567,890,123,456 µs since the epoch, modulo 4,000,000,000, is 3,890,123,456, so
            // the first seed is 3,891,123,456.
            options.first =
                1000000 + static_cast<uint64_t>(
                              std::chrono::duration_cast<std::chrono::microseconds>(now).count()) %
                              4000000000ULL;
            // Printed before anything runs, so the same seeds can be played again with --first and
            // --seeds.
            std::printf("fresh seeds %llu to %llu\n",
                        static_cast<unsigned long long>(options.first),
                        static_cast<unsigned long long>(options.first + options.seeds - 1));
        } else if (arg == "--sabotage" && hasValue) {
            const std::string name = argv[++i];
            if (name == "list") {
                options.listSabotages = true;
            } else {
                // An unknown name gives no sabotage, which fails the parse.
                options.sabotage = SabotageNamed(name);
                if (!options.sabotage) return false;
            }
        } else if (arg == "--save" && hasValue) {
            options.saveDir = argv[++i];
        } else if (arg == "--replay") {
            // --replay takes every following argument up to the next one that starts with "--", so
            // other options may come after the file list.
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
                options.replay.push_back(argv[++i]);
            // At least one file must follow --replay.
            if (options.replay.empty()) return false;
        } else {
            return false;
        }
    }
    // Parsing succeeds only when there is something to do: seeds, replay files or the sabotage
    // list.
    return options.seeds > 0 || !options.replay.empty() || options.listSabotages;
}

// Each newline-ended line of the list's text is printed indented by four spaces, so it stands
// apart from the report lines around it.
void PrintList(const EventList& list) {
    const std::string text = ToText(list);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        std::printf("    %s\n", text.substr(start, end - start).c_str());
        start = end + 1;
    }
}

// A failing seed: its violation, the shortest list that still shows it, and
// how to play that list again.
void ReportFailure(uint64_t seed, const RunResult& result, Options& options) {
    // Called only when the run has a violation.
    const Violation& v = *result.violation;
    std::printf("seed %llu: VIOLATION at step %zu, %.3f s simulated (%s): %s\n",
                static_cast<unsigned long long>(seed), result.steps,
                static_cast<double>(v.at) / 1e6, v.invariant.c_str(), v.detail.c_str());
    EventList list;
    // The list carries the seed's shop configuration, so a replay can build the same shop without
    // the seed.
    list.config = Shop::ConfigForSeed(seed);
    list.events = result.events;
    // mostShrunk counts down across the seeds of one run; once it reaches 0, later failures are
    // printed whole.
    if (options.shrink && options.mostShrunk > 0) {
        --options.mostShrunk;
        Shrinker shrinker(list.config, v.invariant, v.subject);
        list.events = shrinker.Shrink(list.events);
        // The shrunk list is played once more to report what it breaks now; when it no longer
        // fails, the comment saved with it says so.
        const RunResult again = Simulation::RunEvents(list.config, list.events);
        std::printf("  shrunk from %zu to %zu events (%zu replays)\n", result.events.size(),
                    list.events.size(), shrinker.Tries());
        if (again.violation)
            std::printf("  it breaks (%s): %s\n", again.violation->invariant.c_str(),
                        again.violation->detail.c_str());
        list.comments.push_back(
            "seed " + std::to_string(seed) + ", " + v.invariant + ": " +
            (again.violation ? again.violation->detail : std::string("(no longer fails)")));
    } else {
        list.comments.push_back("seed " + std::to_string(seed) + ", " + v.invariant + ": " +
                                v.detail);
    }
    PrintList(list);
    if (!options.saveDir.empty()) {
        // The file is named after the seed: seed 42 with --save out gives out/seed-42.txt, and an
        // existing file of that name is overwritten.
        const std::string path = options.saveDir + "/seed-" + std::to_string(seed) + ".txt";
        std::ofstream(path) << ToText(list);
        std::printf("  saved; play it again with: vemo_simulate --replay %s\n", path.c_str());
    } else {
        std::printf("  play it again: save the lines above to a file and run "
                    "vemo_simulate --replay FILE\n");
    }
}

// A run with a fault put in must be caught by an invariant that judges that
// kind of fault: the first seed where one breaks ends it, with exit 0.
int RunSabotaged(const Options& options) {
    std::size_t steps = 0;
    const SabotageInfo* info = InfoOf(*options.sabotage);
    for (uint64_t seed = options.first; seed < options.first + options.seeds; ++seed) {
        // Always played with keepGoing, so violations after the first are seen too; a sabotage may
        // trip an unrelated invariant before one that judges it.
        const RunResult result = Simulation::RunSeed(seed, options.steps, true);
        steps += result.steps;
        std::vector<Violation> found = result.later;
        // The first violation goes in front of the later ones, so they are tested in the order
        // they happened.
        if (result.violation) found.insert(found.begin(), *result.violation);
        for (const Violation& violation : found) {
            // Only an invariant listed in caughtBy counts as catching this sabotage; any other is
            // passed over.
            if (std::find(info->caughtBy.begin(), info->caughtBy.end(), violation.invariant) ==
                info->caughtBy.end())
                continue;
            std::printf("sabotage %s caught at seed %llu (%s): %s\n", info->name,
                        static_cast<unsigned long long>(seed), violation.invariant.c_str(),
                        violation.detail.c_str());
            return 0;
        }
    }
    // Reached only when no seed in the range broke a listed invariant, which exits with 1.
    std::printf("sabotage %s NOT CAUGHT in %llu seeds, %zu steps\n", NameOf(*options.sabotage),
                static_cast<unsigned long long>(options.seeds), steps);
    return 1;
}

// Options are taken by value, so the shrink count that ReportFailure decrements belongs to this
// run alone.
int RunSeeds(Options options) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t steps = 0, violations = 0, resyncs = 0, bookingResyncs = 0;
    for (uint64_t seed = options.first; seed < options.first + options.seeds; ++seed) {
        // A skipped seed is not played but still counts in the closing seed total.
        if (options.skip.count(seed) != 0) {
            std::printf("seed %llu: left out (a fault kept in findings/)\n",
                        static_cast<unsigned long long>(seed));
            continue;
        }
        const RunResult result = Simulation::RunSeed(seed, options.steps, options.keepGoing);
        steps += result.steps;
        resyncs += result.resyncs;
        bookingResyncs += result.bookingResyncs;
        // A shop that does not come up counts as one violation and has no event list to shrink.
        if (!result.setUp) {
            std::printf("seed %llu: VIOLATION: the shop did not come up\n",
                        static_cast<unsigned long long>(seed));
            ++violations;
        } else if (result.violation) {
            // With --keep-going a seed adds every violation it had, not just one.
            violations += result.violations;
            ReportFailure(seed, result, options);
        }
        // Flushed after each seed, so progress shows even when output goes to a file or a pipe.
        std::fflush(stdout);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.2f s, %.0f steps/s\n", seconds,
                seconds > 0 ? static_cast<double>(steps) / seconds : 0.0);
    // Rates are per thousand steps: 30 resyncs over 20,000 steps gives 1.50, and zero steps gives
    // 0 instead of a division by zero.
    const auto perThousand = [&](std::size_t count) {
        return steps > 0 ? 1000.0 * static_cast<double>(count) / static_cast<double>(steps) : 0.0;
    };
    std::printf("%llu seeds, %zu steps, %zu violations, %.2f resyncs per thousand steps "
                "(%.2f of all bookings, the rest of one register's articles or chain)\n",
                static_cast<unsigned long long>(options.seeds), steps, violations,
                perThousand(resyncs), perThousand(bookingResyncs));
    return violations == 0 ? 0 : 1;
}

// Each file is played with the configuration it carries, and the exit status is 1 when any list
// failed or could not be read.
int Replay(const Options& options) {
    std::size_t steps = 0, violations = 0;
    for (const std::string& path : options.replay) {
        std::string error;
        const auto list = ReadEventList(path, &error);
        // A file that cannot be read prints the reader's error, counts as one violation, and the
        // remaining files still play.
        if (!list) {
            std::printf("%s\n", error.c_str());
            ++violations;
            continue;
        }
        const RunResult result =
            Simulation::RunEvents(list->config, list->events, options.keepGoing);
        steps += result.steps;
        if (!result.setUp) {
            std::printf("%s: VIOLATION: the shop did not come up\n", path.c_str());
            ++violations;
        } else if (result.violation) {
            std::printf("%s: VIOLATION (%s): %s\n", path.c_str(),
                        result.violation->invariant.c_str(), result.violation->detail.c_str());
            // Later violations appear only with --keep-going.
            for (const Violation& v : result.later)
                std::printf("  then (%s): %s\n", v.invariant.c_str(), v.detail.c_str());
            violations += result.violations;
            if (options.shrinkReplays) {
                // The shrunk copy is only printed; the file on disk stays as it is.
                EventList shrunk = *list;
                Shrinker shrinker(shrunk.config, result.violation->invariant,
                                  result.violation->subject);
                shrunk.events = shrinker.Shrink(shrunk.events);
                std::printf("  shrunk from %zu to %zu events (%zu replays)\n", list->events.size(),
                            shrunk.events.size(), shrinker.Tries());
                PrintList(shrunk);
            }
        } else {
            std::printf("%s: passes\n", path.c_str());
        }
    }
    // The count covers every file given, including those that could not be read.
    std::printf("%zu event lists, %zu steps, %zu violations\n", options.replay.size(), steps,
                violations);
    return violations == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        Usage();
        return 2;
    }
    // Listing the sabotages takes precedence over any run also asked for.
    if (options.listSabotages) {
        for (const SabotageInfo& info : Sabotages())
            std::printf("%-16s %s\n", info.name, info.what);
        return 0;
    }
    try {
        if (options.sabotage) {
            // The sabotage is set before anything runs; with replay files the lists play under it
            // through Replay, whose exit status then follows the usual violation rule.
            SetSabotage(*options.sabotage);
            if (options.replay.empty()) return RunSabotaged(options);
        }
        return options.replay.empty() ? RunSeeds(options) : Replay(options);
    } catch (const std::exception& error) {
        std::printf("the simulation itself failed: %s\n", error.what());
        return 3;
    }
}
