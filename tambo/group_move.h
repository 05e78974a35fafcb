// Moving or copying a group of files and folders (a report with everything
// that belongs to it) all or nothing, also when the process is killed
// part-way and also onto another drive, where a rename cannot do it.
//
// Before the first change an intent record (".group-move-XXXXXX.journal" in
// a folder the caller names, the report folder) lists every move; the
// process holds a lock on it while it works. A group that was cut short
// leaves its record unlocked, and the next start (undo_cut_short_groups)
// puts every file back where it was and removes what was half made: a group
// is either wholly done or not done at all.
//
// One move on one drive is a rename. Onto another drive it is: copy into
// ".LEAF.group-part" beside the target, rename that into place, rename the
// source to ".LEAF.group-gone" and remove that. Every state between those
// steps says what is to be undone (undo_actions), so undoing is safe to
// repeat after another kill.
//
// All paths are host paths.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tambo::group {

enum class Op { kMove, kCopy };

struct Move {
  std::string from, to;  // host paths: a file or a folder
  bool across = false;   // to another drive: copied, then the source removed
  std::string shown;     // the target's name for the user ("C:\\TAMBO\\DATA\\JONES.ECA")
};

// A file whose byte lock keeps the programs that honour it away from the
// group's files while it moves (a report's claim file).
struct Claim {
  std::string path;
  bool make = false;  // missing now: made for the group, removed when it is undone
  bool drop = false;  // removed once the group is done (the report left its name)
  std::string held;   // the message when another program holds it
};

// A place that must be free before anything moves, with its name for the user.
struct Free {
  std::string path, shown;
};

struct Plan {
  Op op = Op::kMove;
  std::string subject;  // what the user asked about ("SMITH.ECA"), for messages
  std::vector<Move> moves;
  std::vector<Claim> claims;
  std::vector<Free> free;  // every move's target too (Move::shown)
  bool begun = false;      // read from a record: the moves had begun
};

// The intent record's text, and back. parse_plan gives nothing for a record
// that was not written to its end (nothing was moved yet); begun tells
// whether the line that starts the moves followed.
std::string plan_text(const Plan& plan);
std::optional<Plan> parse_plan(std::string_view text);

// The names beside a move's target and source while it is under way.
std::string part_name(const std::string& path);  // ".LEAF.group-part"
std::string gone_name(const std::string& path);  // ".LEAF.group-gone"
// True for those two names and for intent records (never a user's file).
bool is_group_temp(std::string_view leaf);

// What exists of one move now.
struct Seen {
  bool from = false, to = false, from_part = false, to_part = false, from_gone = false;
};
enum class Action {
  kRemoveToPart,    // an unfinished copy beside the target
  kRemoveFromPart,  // an unfinished copy back beside the source
  kRemoveTo,        // the finished copy, when the source is still whole
  kRenameBack,      // target to source on one drive
  kCopyBack,        // target to source's part, renamed into place, then the target removed
  kRemoveFromGone,  // the source's old copy, once the source is whole again
};
// The steps that undo one move found in the state seen.
std::vector<Action> undo_actions(Op op, bool across, const Seen& seen);

struct Options {
  // For tests: the process kills itself (SIGKILL) just before its n-th
  // change to the files (-1 never), as a power cut or kill -9 would.
  int kill_before_change = -1;
};

// Carries out the plan, with its intent record in journal_dir: takes the
// claims, checks that every target is free, moves. false (with why, an
// appraiser's sentence) when a claim is held, a target exists or a step
// fails: everything is then put back.
[[nodiscard]] bool carry_out(const Plan& plan, const std::string& journal_dir, std::string& why,
                             const Options& options = {});

// True when another program holds the claim file's lock now.
bool claim_held(const std::string& claim_file);

// Undoes every group in journal_dir whose process no longer runs. Returns
// the subjects of the groups undone (for a message).
std::vector<std::string> undo_cut_short_groups(const std::string& journal_dir, const Options& options = {});

}  // namespace tambo::group
