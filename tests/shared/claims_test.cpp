// Claims on library files of a network drive: the hidden mark older
// workstations see, backed by a lock that ends with the program holding it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>

#include "platform/dos.h"
#include "platform/session_env.h"
#include "tests/support/runtime_fixture.h"

namespace {

constexpr const char* kLib = "C:\\DOCS.ECD";

class ClaimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx_.write_file("DOCS.ECD", "library");
    if (::setxattr(fx_.host("DOCS.ECD").c_str(), "user.probe", "1", 1, 0) != 0)
      GTEST_SKIP() << "no user extended attributes here";
    ::removexattr(fx_.host("DOCS.ECD").c_str(), "user.probe");
    ::setenv("TAMBO_REMOTE_C", "1", 1);
  }
  void TearDown() override {
    ::unsetenv("TAMBO_REMOTE_C");
    ::unsetenv(plat::env::kStaleClaims);
  }

  static bool hidden(const char* path = kLib) {
    uint8_t a = 0;
    return dos::get_attributes(path, a) == 0 && (a & dos::kHidden);
  }
  static void set_hidden(bool on, const char* path = kLib) {
    uint8_t a = 0;
    ASSERT_EQ(dos::get_attributes(path, a), 0);
    ASSERT_EQ(dos::set_attributes(path, on ? (a | dos::kHidden) : (a & ~dos::kHidden)), 0);
  }

  // Runs fn in a child process (a second program on the same drive) and
  // returns its answer.
  static int in_child(const std::function<int()>& fn) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(fn());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static int child_claims() {
    return in_child([] {
      sys::Runtime other;
      return other.claim_file(kLib) ? 1 : 0;
    });
  }

  testsupport::RuntimeFixture fx_;
};

TEST_F(ClaimTest, DosTwoAnswersYesAndTouchesNothing) {
  sys::Runtime& rt = fx_.runtime();
  rt.dos_major_version = 2;
  EXPECT_TRUE(rt.claim_file(kLib));
  EXPECT_TRUE(rt.claim_file("C:\\MISSING.ECD"));
  EXPECT_TRUE(rt.release_file(kLib));
  EXPECT_FALSE(hidden());
}

TEST_F(ClaimTest, LocalDriveAnswersWhetherTheFileExists) {
  ::setenv("TAMBO_REMOTE_C", "0", 1);
  sys::Runtime& rt = fx_.runtime();
  EXPECT_TRUE(rt.claim_file(kLib));
  EXPECT_TRUE(rt.claim_file(kLib));
  EXPECT_FALSE(rt.claim_file("C:\\MISSING.ECD"));
  EXPECT_FALSE(hidden());
  EXPECT_EQ(child_claims(), 1);
}

TEST_F(ClaimTest, ClaimMarksAndASecondClaimIsRefused) {
  // The claim keeps its own descriptor and closes no other (stdin included).
  if (::fcntl(0, F_GETFD) == -1) ::dup2(::open("/dev/null", O_RDONLY), 0);
  sys::Runtime& rt = fx_.runtime();
  EXPECT_TRUE(rt.network_drive('c'));
  EXPECT_TRUE(rt.claim_file(kLib));
  EXPECT_NE(::fcntl(0, F_GETFD), -1);
  EXPECT_TRUE(hidden());
  EXPECT_EQ(fx_.read_file("DOCS.ECD"), "library");
  EXPECT_FALSE(rt.claim_file(kLib));      // the same workstation again
  EXPECT_FALSE(rt.claim_file("c:docs.ecd"));  // under another spelling
  EXPECT_EQ(child_claims(), 0);           // another program
  EXPECT_FALSE(rt.claim_file("C:\\MISSING.ECD"));

  EXPECT_TRUE(rt.release_file(kLib));
  EXPECT_FALSE(hidden());
  EXPECT_EQ(child_claims(), 1);  // free again (the child's claim ended with it)
  // Released without a claim: answers 1, leaves the file unmarked.
  set_hidden(false);
  EXPECT_TRUE(rt.release_file(kLib));
  EXPECT_FALSE(hidden());
}

TEST_F(ClaimTest, AClaimEndsWithTheProgramHoldingIt) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    sys::Runtime other;
    const char answer = other.claim_file(kLib) ? '1' : '0';
    (void)!::write(ready[1], &answer, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(answer, '1');

  sys::Runtime& rt = fx_.runtime();
  EXPECT_TRUE(hidden());
  EXPECT_FALSE(rt.claim_file(kLib));    // live claim
  EXPECT_FALSE(rt.release_file(kLib));  // not ours to release while its holder runs
  EXPECT_TRUE(hidden());

  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_TRUE(hidden());  // the mark stays behind, but nothing backs it

  ::setenv(plat::env::kStaleClaims, "honour", 1);
  EXPECT_FALSE(rt.claim_file(kLib));  // where DOS workstations share the drive
  ::unsetenv(plat::env::kStaleClaims);
  EXPECT_TRUE(rt.claim_file(kLib));   // by default a stale mark is free
  EXPECT_TRUE(hidden());
  EXPECT_EQ(child_claims(), 0);       // and now it is ours
}

TEST_F(ClaimTest, HandMadeMarkWithoutALockIsStale) {
  set_hidden(true);
  ::setenv(plat::env::kStaleClaims, "honour", 1);
  EXPECT_EQ(child_claims(), 0);
  EXPECT_TRUE(hidden());
  ::unsetenv(plat::env::kStaleClaims);
  // A drive that DOS or Windows workstations share: their marks count; on
  // another drive they do not.
  ::setenv("TAMBO_DOS_SHARED_D", "1", 1);
  ::setenv("TAMBO_DOS_SHARED_C", "0", 1);
  EXPECT_EQ(child_claims(), 1);
  set_hidden(true);
  ::setenv("TAMBO_DOS_SHARED_C", "1", 1);
  EXPECT_EQ(child_claims(), 0);
  EXPECT_TRUE(hidden());
  ::unsetenv("TAMBO_DOS_SHARED_C");
  ::unsetenv("TAMBO_DOS_SHARED_D");
  EXPECT_EQ(child_claims(), 1);
}

TEST_F(ClaimTest, EndingTheProgramNormallyClearsItsMarks) {
  {
    sys::Runtime other;
    ASSERT_TRUE(other.claim_file(kLib));
    EXPECT_TRUE(hidden());
  }
  EXPECT_FALSE(hidden());
}

}  // namespace
