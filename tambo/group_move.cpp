/*
 * Moves or copies a group of files and folders so that a group cut short can be put back.
 * carry_out writes the plan to a journal, locks the claim files, checks that the targets are free,
 * adds "go" and lets forward do one move after another; a failure sends the begun moves through
 * undo. undo_cut_short_groups runs the same undo at a later start for journals whose process has
 * gone. undo looks at the disk through seen_of, and undo_actions picks the steps from what is
 * there. The journal is removed last.
 */
#include "tambo/group_move.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fd.h"

namespace tambo::group {

namespace {

constexpr std::string_view kJournalPrefix = ".group-move-";
constexpr std::string_view kJournalSuffix = ".journal";
constexpr std::string_view kPartSuffix = ".group-part";
constexpr std::string_view kGoneSuffix = ".group-gone";
// The extended attribute in which Samba keeps DOS file attributes; copy_file carries it over so
// that a copied file keeps them.
constexpr const char* kAttrName = "user.DOSATTRIB";

std::string folder_of(const std::string& p) {
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
}
std::string leaf_of(const std::string& p) {
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}
// Turns "/data/R1" into "/data/.R1.group-part". Staying in the same folder lets the later step be
// a plain rename.
std::string beside(const std::string& p, std::string_view suffix) {
  return folder_of(p) + "/." + leaf_of(p) + std::string(suffix);
}
bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}
// lstat does not follow links, so a link whose target is missing still counts as there and its
// name is not free.
bool there(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}
// A new or renamed entry is sure to be on disk only once its folder is synced too. Failures are
// passed over.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The one place every change passes: the test seam of a kill part-way.
struct Changes {
  const Options& options;
  int count = 0;
  void next() {
    // A negative option switches the seam off, and 0 kills before the first change. Code that
    // changes files calls next() just before it does so.
    if (options.kill_before_change >= 0 && count++ == options.kill_before_change) ::raise(SIGKILL);
  }
};

// A missing path counts as removed, so the step can be repeated after it was cut short. Links are
// unlinked, not followed. The names are collected and the folder closed before the recursion, so
// no listing is open while its entries vanish.
bool remove_tree(const std::string& p, Changes& ch) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) {
    DIR* d = ::opendir(p.c_str());
    if (!d) return false;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    for (const std::string& n : names)
      if (!remove_tree(p + "/" + n, ch)) return false;
    ch.next();
    return ::rmdir(p.c_str()) == 0;
  }
  ch.next();
  return ::unlink(p.c_str()) == 0;
}

bool copy_file(const std::string& from, const std::string& to, const struct stat& st, Changes& ch) {
  plat::UniqueFd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!in.valid()) return false;
  ch.next();
  // O_EXCL makes a leftover at this name an error instead of writing into it.
  plat::UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 07777));
  if (!out.valid()) return false;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (plat::write_all(out.get(), buf, static_cast<size_t>(n)) != static_cast<size_t>(n)) return false;
  }
  char attr[256];
  const ssize_t a = ::fgetxattr(in.get(), kAttrName, attr, sizeof attr);
  if (a > 0) (void)::fsetxattr(out.get(), kAttrName, attr, static_cast<size_t>(a), 0);
  // The times are set after the writing, which would change them again. A failure here or with the
  // attribute does not fail the copy.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  (void)::futimens(out.get(), times);
  // EINVAL comes from a file system that cannot sync this file and is let pass; after other errors
  // the data may not be on disk.
  if (::fsync(out.get()) != 0 && errno != EINVAL) return false;
  return out.close();
}

// A copy of a file or a folder (links copied as links, never followed).
bool copy_tree(const std::string& from, const std::string& to, Changes& ch) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return false;
  if (S_ISREG(st.st_mode)) return copy_file(from, to, st, ch);
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    const ssize_t n = ::readlink(from.c_str(), target, sizeof target - 1);
    if (n < 0) return false;
    target[n] = '\0';
    ch.next();
    return ::symlink(target, to.c_str()) == 0;
  }
  if (!S_ISDIR(st.st_mode)) return true;  // sockets, devices: not a user's file
  ch.next();
  if (::mkdir(to.c_str(), st.st_mode & 07777) != 0) return false;
  DIR* d = ::opendir(from.c_str());
  if (!d) return false;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  for (const std::string& n : names)
    if (!copy_tree(from + "/" + n, to + "/" + n, ch)) return false;
  sync_folder(to);
  return true;
}

// A rename that never replaces what is there.
bool rename_new(const std::string& from, const std::string& to, Changes& ch) {
  ch.next();
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: the target was checked free.
  if (there(to)) {
    // carry_out puts strerror(errno) in its message, so errno must name the reason.
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Within one file system a move is a single rename. Otherwise the tree is copied to the part name
// and then renamed, so a half-made copy does not bear the target's name.
bool forward(const Plan& plan, const Move& m, Changes& ch) {
  if (plan.op == Op::kMove && !m.across) {
    if (!rename_new(m.from, m.to, ch)) return false;
    sync_folder(folder_of(m.to));
    return true;
  }
  const std::string part = part_name(m.to);
  if (!copy_tree(m.from, part, ch) || !rename_new(part, m.to, ch)) return false;
  sync_folder(folder_of(m.to));
  if (plan.op == Op::kCopy) return true;
  // The source is renamed before it is removed. A kill during the removal then leaves no
  // half-emptied folder under the source's name, which undo would take for an untouched source.
  const std::string gone = gone_name(m.from);
  if (!rename_new(m.from, gone, ch)) return false;
  sync_folder(folder_of(m.from));
  return remove_tree(gone, ch);
}

bool run_action(Action a, const Move& m, Changes& ch) {
  switch (a) {
    case Action::kRemoveToPart: return remove_tree(part_name(m.to), ch);
    case Action::kRemoveFromPart: return remove_tree(part_name(m.from), ch);
    case Action::kRemoveTo: return remove_tree(m.to, ch);
    case Action::kRenameBack: return rename_new(m.to, m.from, ch);
    // Mirrors the copying branch of forward: the source's name comes back by a rename, and the
    // copy at the target goes afterwards. If this is cut short in between, the next undo sees both
    // names and just removes the target.
    case Action::kCopyBack: {
      const std::string part = part_name(m.from);
      if (!copy_tree(m.to, part, ch) || !rename_new(part, m.from, ch)) return false;
      sync_folder(folder_of(m.from));
      return remove_tree(m.to, ch);
    }
    case Action::kRemoveFromGone: return remove_tree(gone_name(m.from), ch);
  }
  return false;
}

Seen seen_of(const Move& m) {
  Seen s;
  s.from = there(m.from);
  s.to = there(m.to);
  s.from_part = there(part_name(m.from));
  s.to_part = there(part_name(m.to));
  s.from_gone = there(gone_name(m.from));
  return s;
}

// Puts back the first `started` moves of the plan, the last first; drops
// the claim files made for it that this process holds (held[i]). false when a step failed (the record is kept
// for next time).
bool undo(const Plan& plan, size_t started, const std::vector<bool>& held, Changes& ch) {
  bool ok = true;
  // rend() - started points at the last move begun: of five moves with three begun, the loop
  // visits moves[2], moves[1] and moves[0]. started must not exceed the number of moves; 0 skips
  // the loop.
  for (auto m = plan.moves.rend() - static_cast<std::ptrdiff_t>(started); m != plan.moves.rend(); ++m) {
    for (Action a : undo_actions(plan.op, m->across, seen_of(*m)))
      if (!run_action(a, *m, ch)) {
        ok = false;
        // Gives up the remaining steps of this move, but the moves before it are still tried.
        break;
      }
    sync_folder(folder_of(m->from));
    sync_folder(folder_of(m->to));
  }
  // Only those this process holds: another program may have opened the name since.
  for (size_t i = 0; i < plan.claims.size(); ++i)
    if (plan.claims[i].make && i < held.size() && held[i]) {
      ch.next();
      ::unlink(plan.claims[i].path.c_str());
    }
  return ok;
}

// The journal parts two names with a tab and ends each line with a line break.
bool safe_text(const std::string& s) { return s.find_first_of("\t\n") == std::string::npos; }

std::string read_fd(int fd) {
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(text.size()))) > 0)
    text.append(buf, static_cast<size_t>(n));
  return text;
}

}  // namespace

std::string part_name(const std::string& path) { return beside(path, kPartSuffix); }
std::string gone_name(const std::string& path) { return beside(path, kGoneSuffix); }

bool is_group_temp(std::string_view leaf) {
  if (leaf.empty() || leaf[0] != '.') return false;
  if (leaf.substr(0, kJournalPrefix.size()) == kJournalPrefix) return true;
  return ends_with(leaf, kPartSuffix) || ends_with(leaf, kGoneSuffix);
}

// parse_plan relies on fixed places. In a line starting "move 1 /a/R1" the flag is at index 5 and
// the first path at 7; in "claim 10 /a/L" the flags are at 6 and 7 and the path at 9.
std::string plan_text(const Plan& plan) {
  std::string t = "group 1\n";
  t += std::string("op ") + (plan.op == Op::kMove ? "move" : "copy") + "\n";
  t += "subject " + plan.subject + "\n";
  for (const Move& m : plan.moves) t += std::string("move ") + (m.across ? "1 " : "0 ") + m.from + "\t" + m.to + "\n";
  for (const Claim& c : plan.claims)
    t += std::string("claim ") + (c.make ? "1" : "0") + (c.drop ? "1 " : "0 ") + c.path + "\n";
  return t + "end\n";
}

// Gives no plan for a line it does not know or a text without "end". With "end" but no "go" the
// plan comes back with begun unset: no move had started.
std::optional<Plan> parse_plan(std::string_view text) {
  Plan plan;
  bool ended = false, began = false;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) return std::nullopt;  // cut short
    const std::string line(text.substr(pos, nl - pos));
    pos = nl + 1;
    if (ended) {
      // Written once the claims were held and every target found free.
      if (line != "go" || plan.begun) return std::nullopt;
      plan.begun = true;
      continue;
    }
    if (!began) {
      if (line != "group 1") return std::nullopt;
      began = true;
    } else if (line == "op move" || line == "op copy") {
      plan.op = line == "op move" ? Op::kMove : Op::kCopy;
    } else if (line.rfind("subject ", 0) == 0) {
      plan.subject = line.substr(8);
    } else if (line.rfind("move ", 0) == 0 && line.size() > 7 && line[6] == ' ') {
      const size_t tab = line.find('\t', 7);
      if (tab == std::string::npos) return std::nullopt;
      Move m;
      m.across = line[5] == '1';
      m.from = line.substr(7, tab - 7);
      m.to = line.substr(tab + 1);
      if (m.from.empty() || m.to.empty()) return std::nullopt;
      plan.moves.push_back(std::move(m));
    } else if (line.rfind("claim ", 0) == 0 && line.size() > 9 && line[8] == ' ') {
      Claim c;
      c.make = line[6] == '1';
      c.drop = line[7] == '1';
      c.path = line.substr(9);
      plan.claims.push_back(std::move(c));
    } else if (line == "end") {
      ended = true;
    } else {
      return std::nullopt;
    }
  }
  if (!ended) return std::nullopt;
  return plan;
}

// Decides from the names present, without touching the disk. A move across file systems that was
// killed while the old source was being removed shows the target and the gone name but no source;
// the answer is to copy back, then remove the gone name.
std::vector<Action> undo_actions(Op op, bool across, const Seen& seen) {
  std::vector<Action> a;
  if (seen.to_part) a.push_back(Action::kRemoveToPart);
  if (op == Op::kCopy) {
    if (seen.to) a.push_back(Action::kRemoveTo);
    return a;
  }
  if (seen.from_part) a.push_back(Action::kRemoveFromPart);
  if (seen.to && seen.from) {
    a.push_back(Action::kRemoveTo);  // copied whole, the source not yet touched
  } else if (seen.to) {
    a.push_back(across ? Action::kCopyBack : Action::kRenameBack);
  } else if (!seen.from) {
    return a;  // neither: the old copy (if any) is all there is; left alone
  }
  if (seen.from_gone) a.push_back(Action::kRemoveFromGone);
  return a;
}

// The order of the steps counts: journal on disk, claims locked, targets checked, "go" on disk,
// moves, claims dropped, journal removed. why is set on each false return.
bool carry_out(const Plan& plan, const std::string& journal_dir, std::string& why, const Options& options) {
  Changes ch{options};
  for (const Move& m : plan.moves)
    if (!safe_text(m.from) || !safe_text(m.to)) {
      why = "A file name holds a tab or a line break: nothing was changed.";
      return false;
    }
  // The intent record, whole and on disk before anything changes, locked
  // while this process works.
  std::string name = journal_dir + "/" + std::string(kJournalPrefix) + "XXXXXX" + std::string(kJournalSuffix);
  plat::UniqueFd journal(::mkostemps(name.data(), static_cast<int>(kJournalSuffix.size()), O_CLOEXEC));
  if (!journal.valid()) {
    why = "Cannot write in " + journal_dir + ": " + std::strerror(errno) + ". Nothing was changed.";
    return false;
  }
  (void)plat::try_lock_byte(journal.get(), 0);
  const std::string text = plan_text(plan);
  if (plat::write_all(journal.get(), text.data(), text.size()) != text.size() || ::fsync(journal.get()) != 0) {
    why = std::string("Cannot write in the report folder: ") + std::strerror(errno) + ". Nothing was changed.";
    ::unlink(name.c_str());
    return false;
  }
  // The fsync above covers the journal's contents; this covers its name in the folder.
  sync_folder(journal_dir);
  std::vector<plat::UniqueFd> claims;
  std::vector<bool> held(plan.claims.size(), false);
  size_t started = 0;  // moves begun: only those are undone
  // The undo comes before the journal is unlinked, so a kill during it still leaves a record for
  // the next start.
  auto finish = [&](bool done) {
    if (!done) (void)undo(plan, started, held, ch);
    ch.next();
    ::unlink(name.c_str());
    sync_folder(journal_dir);
    return done;
  };

  // The claims first, so that nothing opens the files while they move.
  for (size_t i = 0; i < plan.claims.size(); ++i) {
    const Claim& c = plan.claims[i];
    if (c.make) ch.next();
    plat::UniqueFd fd(::open(c.path.c_str(), O_RDWR | (c.make ? O_CREAT : 0) | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valid()) continue;  // gone meanwhile: nobody holds it
    const plat::LockTry lock = plat::try_lock_byte(fd.get(), 0);
    if (lock == plat::LockTry::kHeldElsewhere) {
      why = c.held;
      return finish(false);
    }
    // A lock taken here counts as held; with another result undo leaves the claim file in place.
    held[i] = lock == plat::LockTry::kTaken;
    // The descriptor stays open in claims until the function returns, as closing it would give up
    // the lock.
    claims.push_back(std::move(fd));
  }
  for (const Free& f : plan.free)
    if (there(f.path)) {
      why = f.shown + " exists already: nothing was changed.";
      return finish(false);
    }
  for (const Move& m : plan.moves)
    if (there(m.to) || there(part_name(m.to))) {
      why = m.shown + " exists already: nothing was changed.";
      return finish(false);
    }
  // From here on whatever lies at a target is this group's.
  const std::string go = "go\n";
  // Must be synced before the first move. A later start reads a journal without "go" as a group
  // that moved nothing and would leave moved files where they are.
  if (plat::write_all(journal.get(), go.data(), go.size()) != go.size() || ::fsync(journal.get()) != 0) {
    why = std::string("Cannot write in the report folder: ") + std::strerror(errno) + ". Nothing was changed.";
    return finish(false);
  }
  for (const Move& m : plan.moves) {
    // Counted before the move, so that one which fails half-way is undone as well.
    ++started;
    if (!forward(plan, m, ch)) {
      why = std::string("Cannot ") + (plan.op == Op::kCopy ? "copy " : "move ") + m.shown + ": " +
            std::strerror(errno) + ". Nothing was changed.";
      return finish(false);
    }
  }
  // Waits for the last move, as undo does not bring back a dropped claim file.
  for (const Claim& c : plan.claims)
    if (c.drop) {
      ch.next();
      ::unlink(c.path.c_str());
    }
  return finish(true);
}

// Opens without O_CREAT, so a missing file is simply not held and is not made by asking. A lock
// taken by the test goes when fd closes on return.
bool claim_held(const std::string& claim_file) {
  plat::UniqueFd fd(::open(claim_file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  return fd.valid() && plat::try_lock_byte(fd.get(), 0) == plat::LockTry::kHeldElsewhere;
}

std::vector<std::string> undo_cut_short_groups(const std::string& journal_dir, const Options& options) {
  std::vector<std::string> undone;
  DIR* d = ::opendir(journal_dir.c_str());
  if (!d) return undone;
  std::vector<std::string> records;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n.substr(0, kJournalPrefix.size()) == kJournalPrefix && ends_with(n, kJournalSuffix)) records.emplace_back(n);
  }
  ::closedir(d);
  for (const std::string& r : records) {
    const std::string path = journal_dir + "/" + r;
    // The descriptor lives until the end of this round, and its lock keeps a second start from
    // undoing the same group meanwhile.
    plat::UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) continue;
    // A group whose process still works on it holds the lock.
    if (plat::try_lock_byte(fd.get(), 0) == plat::LockTry::kHeldElsewhere) continue;
    const std::optional<Plan> plan = parse_plan(read_fd(fd.get()));
    // A formpad that opened one of the names since waits for its user: the
    // group is put back at a later start, when the name is free again.
    const std::vector<Claim> none;
    const std::vector<Claim>& names = plan ? plan->claims : none;
    std::vector<plat::UniqueFd> claims;
    std::vector<bool> held(names.size(), false);
    bool in_use = false;
    for (size_t i = 0; i < names.size(); ++i) {
      plat::UniqueFd claim(::open(names[i].path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
      if (!claim.valid()) continue;
      const plat::LockTry lock = plat::try_lock_byte(claim.get(), 0);
      in_use = in_use || lock == plat::LockTry::kHeldElsewhere;
      held[i] = lock == plat::LockTry::kTaken;
      claims.push_back(std::move(claim));
    }
    if (in_use) continue;
    // The journal does not record how far the moves got, so undo is given all of them once "go"
    // was written; one that had not begun shows just its source and yields no step.
    Changes ch{options};
    // A record not written to its end: nothing had moved yet.
    if (plan && !undo(*plan, plan->begun ? plan->moves.size() : 0, held, ch)) {
      std::fprintf(stderr, "tambo: could not put back all files of %s (see %s); trying again at the next start\n",
                   plan->subject.c_str(), path.c_str());
      continue;
    }
    ch.next();
    ::unlink(path.c_str());
    if (plan) undone.push_back(plan->subject);
  }
  // A start that found no record changed nothing here.
  if (!records.empty()) sync_folder(journal_dir);
  return undone;
}

}  // namespace tambo::group
