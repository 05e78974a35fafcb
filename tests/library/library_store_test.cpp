// Putting a changed library in place: the whole new file or the old one,
// with the claim and the hidden mark of the old file carried over.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/dos.h"
#include "shared/library_file.h"
#include "tests/support/runtime_fixture.h"

namespace {

using namespace std::string_literals;
// Changes one library on the fixture's drive C: through lib::write_doc and lib::store, then reads
// the host file back to see which bytes are there. The test class supplies the runtime and two
// probes: the hidden attribute, and whether a second process could claim the file. Failures come
// from ReplaceOptions, a missing folder, a read-only file, a foreign header and a writer killed in
// mid-work. The network drive tests set TAMBO_REMOTE_C and are skipped where user extended
// attributes cannot be set.
constexpr const char* kLib = "C:\\A-1-6.ECD";


class LibraryStore : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so the variable would reach later tests;
  // TearDown runs even after a failed ASSERT.
  void TearDown() override { ::unsetenv("TAMBO_REMOTE_C"); }
  bool xattrs() {
    fx_.write_file("probe", "");
    const bool ok = ::setxattr(fx_.host("probe").c_str(), "user.probe", "1", 1, 0) == 0;
    std::filesystem::remove(fx_.host("probe"));
    return ok;
  }
  static bool hidden() {
    uint8_t a = 0;
    // False also when the attributes cannot be read, for instance because the file is missing.
    return dos::get_attributes(kLib, a) == 0 && (a & dos::kHidden);
  }
  // Tries the claim from a forked process with its own Runtime: 1 if it got the claim, 0 if
  // refused, -1 if the child did not exit normally. The child leaves by _exit, so it never runs
  // the parent's test cleanup.
  static int child_claims() {
    const pid_t pid = ::fork();
    if (pid == 0) {
      sys::Runtime other;
      ::_exit(other.claim_file(kLib) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  testsupport::RuntimeFixture fx_;
};

TEST_F(LibraryStore, WritesAndReadsThroughTheDosLayer) {
  sys::Runtime& rt = fx_.runtime();
  EXPECT_EQ(lib::doc_count(kLib), 0);
  // The last argument counts documents from 1, with 0 adding a new one, but the result is an index
  // from 0. Adding "second" therefore gives 1, and so does replacing document 2.
  EXPECT_EQ(lib::write_doc(rt, kLib, {"first"}, 0), 0);
  EXPECT_EQ(lib::write_doc(rt, kLib, {"second"}, 0), 1);
  EXPECT_EQ(lib::write_doc(rt, kLib, {"2nd"}, 2), 1);
  // The literal is split before 2nd because the 2 would otherwise be read as part of the hex
  // escape.
  EXPECT_EQ(fx_.read_file("A-1-6.ECD"), "\xFF\x01\x02\0first\0\x1A" "2nd\0\x1A"s);
  lib::Document d;
  EXPECT_TRUE(lib::read_doc(rt, kLib, 2, d));
  EXPECT_EQ(d, lib::Document{"2nd"});
  EXPECT_EQ(lib::doc_count(kLib), 2);
}

TEST_F(LibraryStore, AFailedReadOrWriteSaysWhy) {
  const auto missing = lib::load(kLib);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.why().code, dos::kFileNotFound);
  EXPECT_EQ(missing.why().why, "File not found");
  const auto no_folder = lib::store(fx_.runtime(), "C:\\NOWHERE\\A-1-6.ECD", lib::new_library());
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.why().code, dos::kPathNotFound);
  EXPECT_EQ(no_folder.why().why, "Folder not found");
}

TEST_F(LibraryStore, AFailedWriteLeavesTheOldLibrary) {
  sys::Runtime& rt = fx_.runtime();
  const std::string old = "\xFF\x01\x01\0old\0\x1A"s;
  fx_.write_file("A-1-6.ECD", old);
  auto loaded = lib::load(kLib);
  ASSERT_TRUE(loaded);
  lib::Bytes bigger = *loaded;
  int index = 0;
  // This changes only the bytes in memory; the file keeps the old library until store puts the new
  // one in place.
  ASSERT_EQ(lib::write_document(bigger, {"new"}, 0, index), lib::Fault::kNone);
  struct Case {
    const char* name;
    dos::ReplaceOptions options;
  } cases[] = {{"disk full part-way", {false, 0666, 3, false}}, {"killed before the rename", {false, 0666, -1, true}}};
  // Both cases start from the same old file, so the second relies on the first having left it
  // whole.
  for (const Case& c : cases) {
    EXPECT_FALSE(lib::store(rt, kLib, bigger, c.options)) << c.name;
    EXPECT_EQ(fx_.read_file("A-1-6.ECD"), old) << c.name;
  }
  // A read-only library is refused.
  std::filesystem::permissions(fx_.host("A-1-6.ECD"), std::filesystem::perms::owner_read);
  EXPECT_EQ(lib::write_doc(rt, kLib, {"new"}, 1), -1);
  EXPECT_EQ(fx_.read_file("A-1-6.ECD"), old);
}

// A program killed while it rewrites a library over and over (its documents
// in one order, then in the other) leaves a library that loads whole: the old one
// or the new one.
TEST_F(LibraryStore, AKillDuringRewritesLeavesALibraryThatLoads) {
  lib::Bytes file;
  int index = 0;
  // The first letters run from a to z and round again, so the reversed order gives different bytes
  // from the same 512 documents.
  for (int i = 0; i < 512; ++i)
    ASSERT_EQ(lib::write_document(file, {std::string(1, static_cast<char>('a' + i % 26)) + std::string(200, 'x')}, 0,
                                  index),
              lib::Fault::kNone);
  sys::Runtime& rt = fx_.runtime();
  // Stored before the fork, so a whole library is there even if the kill comes before the child's
  // first store.
  ASSERT_TRUE(lib::store(rt, kLib, file));
  std::vector<lib::Document> docs = lib::read_all(file);
  std::reverse(docs.begin(), docs.end());
  const lib::Bytes other = lib::rebuild(docs);
  const pid_t pid = ::fork();
  if (pid == 0) {
    sys::Runtime child;
    // Alternates the two orders, the reversed one first, until killed. Exit status 3 means that a
    // store failed.
    for (bool flip = false;; flip = !flip)
      if (!lib::store(child, kLib, flip ? file : other)) ::_exit(3);
  }
  ::usleep(50 * 1000);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child that exited by itself was not killed while writing, so the checks below would prove
  // nothing.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);
  const auto loaded = lib::load(kLib);
  ASSERT_TRUE(loaded);
  const lib::Bytes& after = *loaded;
  EXPECT_TRUE(after == file || after == other) << "a mix of the two, " << after.size() << " bytes";
}

TEST_F(LibraryStore, TheClaimAndTheHiddenMarkCarryOver) {
  if (!xattrs()) GTEST_SKIP() << "no user extended attributes here";
  ::setenv("TAMBO_REMOTE_C", "1", 1);
  sys::Runtime& rt = fx_.runtime();
  fx_.write_file("A-1-6.ECD", "\xFF\x01\x01\0old\0\x1A"s);
  ASSERT_TRUE(rt.claim_file(kLib));
  ASSERT_TRUE(hidden());
  EXPECT_EQ(child_claims(), 0);
  // Replacing the document puts a new file in place of the claimed one, so the mark and the claim
  // have to be carried to it.
  ASSERT_EQ(lib::write_doc(rt, kLib, {"new"}, 1), 0);
  EXPECT_TRUE(hidden());
  EXPECT_EQ(child_claims(), 0) << "the claim must hold on the new file";
  EXPECT_TRUE(rt.release_file(kLib));
  EXPECT_FALSE(hidden());
  EXPECT_EQ(child_claims(), 1);
}

TEST_F(LibraryStore, ANewLibraryOnANetworkDriveIsCreatedHidden) {
  if (!xattrs()) GTEST_SKIP() << "no user extended attributes here";
  ::setenv("TAMBO_REMOTE_C", "1", 1);
  sys::Runtime& rt = fx_.runtime();
  // The test makes no claim beforehand, so the mark has to come from the write that creates the
  // library.
  ASSERT_EQ(lib::write_doc(rt, kLib, {"x"}, 0), 0);
  EXPECT_TRUE(hidden());
}

// Uses its own fixture because the script must be in the options before the fixture is built.
TEST(LibraryStoreVersion, BadVersionIsRefusedAndTheFileUnchanged) {
  testsupport::RuntimeFixture::Options o;
  o.script = "<Enter>";
  testsupport::RuntimeFixture fx(o);
  sys::Runtime& rt = fx.runtime();
  // Starts with 00 02, where the libraries accepted in the other tests start with FF 01.
  const std::string bad = "\x00\x02\x01\0old\0\x1A"s;
  fx.write_file("A-1-6.ECD", bad);
  EXPECT_EQ(lib::write_doc(rt, kLib, {"new"}, 0), -1);
  EXPECT_EQ(fx.read_file("A-1-6.ECD"), bad);
}

}  // namespace
