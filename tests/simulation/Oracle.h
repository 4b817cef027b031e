#pragma once

#include "Event.h"
#include "SimClock.h"
#include "SimRegister.h"
#include "TableOnDisk.h"
#include "Violation.h"
#include "reports/Report.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vemo::simulation {

class World;

// The zero commands of a zero message, or none when the text is not one.
std::vector<ZeroTarget> ZeroTargetsOf(const std::string& message);

// The world model kept beside the station: what each register took part in
// (the dumps it sent, the zero commands it carried out), the reports the
// station made and saved, the Zeroize clicks and what the station then
// claimed, and when each job began. It judges as it observes what can be
// judged at the moment it happens (a zero carried out, a message handed to a
// register); the invariants judge the rest at the end of every step.
class Oracle {
  public:
    struct Dump {
        int requestCode = 0;
        Micros at = 0;
        std::shared_ptr<const vemo::sim::RegisterMemory> memory; // as it was made
    };
    // A report as the station made it, and whether each register it names
    // was read for it.
    struct ReportRecord {
        std::string kind; // "totals", "plu", "departments", "cashiers"
        Micros chainStart = 0;
        Micros madeAt = 0;
        bool named[9] = {};
        bool read[9] = {};
        bool saved = false;
        // Per register, per request code: the memory each dump of the read
        // was made from.
        std::map<int, std::map<int, std::shared_ptr<const vemo::sim::RegisterMemory>>> memory;
    };
    // Zeroize: what was asked of whom, and the figures each register held.
    struct Click {
        int report = -1;
        Micros at = 0;
        std::string message;
        std::vector<ZeroTarget> targets;
        bool addressed[9] = {};
        bool claimed[9] = {}; // the station has said it zeroed the register
        std::map<int, std::vector<std::vector<int64_t>>> figures; // per register, per target
        std::map<int, std::set<std::size_t>> cleared;             // targets carried out
    };
    struct Claim {
        int ecr = 0;
        int click = 0;
        Micros at = 0;
        bool judged = false;
    };
    // A job of one of these kinds, from when it began.
    struct Episode {
        const char* name = "";
        std::optional<Micros> since;
        bool reported = false;
    };
    static constexpr std::size_t EpisodeKinds = 4;

    explicit Oracle(World& world);

    // Whether a zero that clears figures sold after its report's read is a
    // violation: always, unless a run looks past it to find something else
    // (vemo_simulate --zero-after-read=no).
    static void JudgeZeroAfterRead(bool judge);

    void BeforeEvent(const Event& event);
    void AfterEvent(const Event& event, bool applied);
    void AfterTurn();
    void OnHandOff(int ecr, const std::string& bytes);
    void BeforeZeroize();
    void BeforeTableChange();

    std::vector<Violation> TakeViolations();
    void Report(Violation violation);

    // --- what the invariants read ---
    World& world() { return world_; }
    int64_t InitialAmount(int ecr, int department) const;
    double InitialSold(int table, const std::string& code) const;
    // The row as the shop set it up (all figures), if the table had it.
    const TableOnDisk::Row* InitialRow(int table, const std::string& code) const;
    std::vector<Claim>& Claims() { return claims_; }
    // Per register, the Zeroize clicks whose zero it carried out.
    const std::map<int, std::set<int>>& ZeroesCarried() const { return zeroesCarried_; }
    const std::vector<Click>& Clicks() const { return clicks_; }
    // A moment from which every register answered (on, not silent).
    Micros AnsweringSince() const { return answeringSince_; }
    std::array<Episode, EpisodeKinds>& Episodes() { return episodes_; }
    // The bookings are to be taken as they are at the next settled moment
    // (a register switched off with a sale pending, the table changed under
    // a pending sale): the station could not have known.
    // Both start from the shop as set up: every figure is measured from
    // there, so nothing needs taking as it is at the start.
    bool bookingResync = false;
    // Or only the bookings of these departments (the articles a register
    // may have sold or taken back meanwhile, and the articles linked to or
    // from them).
    std::set<int> resyncDepartments;
    void ResyncRegister(int ecr, int lastItemDepartment);
    // Per register: a refusal or a power cut may have left a chain short.
    bool chainResync[9] = {};
    // Per register: the station cannot know the last item any more (the
    // register was switched on again, the table changed) until the next
    // article is sold; a repeat or a void meanwhile is not judged.
    bool lastItemUnknown[9] = {};
    // What the register had sold when its last item became unknown.
    int64_t itemsWhenUnknown[9] = {};
    // The register refused a line since it last sold an item: a linked
    // article it refused leaves the article before it alone, and the void
    // and repeat keys may then take back or sell again that article alone.
    bool chainBroken[9] = {};
    int64_t itemsWhenBroken[9] = {};

  private:
    void TraceJobs();
    void ForgetLastItem(int ecr);
    void TakeFacts(int ecr);
    void JudgeZero(int ecr, const RegisterFact& fact);
    // The figures of `target` that report `record` showed for register
    // ecr, when its read has them.
    std::optional<std::vector<int64_t>> ShownFigures(const ReportRecord& record, int ecr,
                                                     const ZeroTarget& target) const;
    void NoteReport();
    // A report's figures against the counters each register it names held
    // when its dump was made.
    void JudgeReportFigures(const ReportRecord& record, const ::Report& report);
    void NoteClaims();
    void NoteEpisodes();
    void NoteProgrammingLines();
    // After Configure, each register that took part and answered all along
    // holds the image's names for the sections programmed.
    void NoteProgrammingRun();
    void JudgeProgramming();
    bool AnySalePending() const;

    World& world_;
    std::vector<Violation> violations_;
    std::vector<std::map<int, int64_t>> initialAmount_; // per register, per department
    std::map<int, std::map<std::string, double>> initialSold_;
    std::map<int, std::map<std::string, TableOnDisk::Row>> initialRows_;
    std::vector<std::vector<Dump>> dumps_;
    std::vector<ReportRecord> reports_;
    std::vector<Click> clicks_;
    std::vector<Claim> claims_;
    std::map<int, std::set<int>> zeroesCarried_;
    uint64_t reportsSeen_ = 0;
    Micros chainStart_ = 0;
    int savedBefore_ = 0;
    bool repeatOnBrokenChain_[9] = {};
    int lastTyped_[9] = {}; // department of the article each register typed last
    Micros answeringSince_ = 0;
    std::array<Episode, EpisodeKinds> episodes_{{{"read", {}, false},
                                                 {"programming run", {}, false},
                                                 {"zeroing", {}, false},
                                                 {"sign-on handshake", {}, false}}};
    bool programmingSeen_ = false;
    // The programming run under way: what it was to program, from the
    // image as it stood when it began, and who was to take it.
    struct Run {
        int command = 0;
        std::vector<std::string> departments;             // [d-1]
        std::vector<std::string> plus;                    // [p-1]
        std::vector<std::string> departmentsNow, plusNow; // as the run began
        bool taking[9] = {};
        bool spoiled[9] = {}; // switched off, silent or refusing meanwhile
        bool aborted = false;
    };
    std::optional<Run> run_;
    // A Get Data read of departments or PLUs under way: what it reads, from
    // which register, and whether that register answered all along.
    struct Fetch {
        int command = 0;
        int ecr = 0;
        bool started = false;
        bool spoiled = false;
        Micros since = 0;
    };
    std::optional<Fetch> fetch_;
    int chosenGetData_ = 0;
    // After Get Data the image holds the names the register read holds.
    void NoteGetData();
    int chosenConfigure_ = 0; // chosen from the menu, its dialog still open
    int lastConfigure_ = 0;   // confirmed
    int configuresConfirmed_ = 0;
    // The names of the image when the last Configure was confirmed.
    std::pair<std::vector<std::string>, std::vector<std::string>> confirmedNames_;
    std::set<std::string> programmingLines_;
    std::array<std::string, 9> tracedJobs_;
};

} // namespace vemo::simulation
