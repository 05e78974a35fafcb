// Symbolic links and every way of writing a file: nothing outside the
// mapped drives is written through a link; a link into another mapped
// drive is followed there, for reads and writes alike.
#include <cstdio>
#include <functional>

#include "platform/safe_replace.h"
#include "tests/dos/dos_fixture.h"

namespace {

// Both ways of resolving: openat2 and the checked walk used without it.
class LinkTest : public DosTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    dos::detail::state().force_checked_resolution = GetParam();
    outside_ = base_ + "/outside";
    drive_d_ = base_ + "/D";
    fs::create_directories(outside_);
    fs::create_directories(drive_d_ + "/REPORTS");
    fs::create_directories(host("DATA"));
    fs::create_directories(host("DOCS"));
    dos::map_drive('D', drive_d_);
    std::ofstream(outside_ + "/victim.eca") << "SECRET";
    std::ofstream(outside_ + "/lib.ecd") << "LIBRARY";
    put("DATA/REAL.ECA", "real");
    put("DATA/SRC.TXT", "NEW");
    fs::create_symlink(outside_ + "/victim.eca", host("DATA/ABS.ECA"));
    fs::create_symlink("../../outside/victim.eca", host("DATA/REL.ECA"));
    fs::create_symlink(outside_ + "/made.eca", host("DATA/NEWOUT.ECA"));
    fs::create_symlink(outside_ + "/lib.ecd", host("DOCS/A-1-1.ECD"));
    fs::create_symlink(drive_d_ + "/REPORTS/D.ECA", host("DATA/TOD.ECA"));
    fs::create_symlink("../../D/REPORTS/NEWD.ECA", host("DATA/NEWD.ECA"));
    fs::create_symlink(root_ + "/DATA/REAL.ECA", host("DATA/SELF.ECA"));
    fs::create_symlink(drive_d_ + "/REPORTS", host("SHARED"));
    fs::create_symlink(outside_, host("OUTDIR"));
  }
  void reset_drive_d() const { std::ofstream(drive_d_ + "/REPORTS/D.ECA") << "on D"; }
  std::string outside_, drive_d_;
};

// One way of writing a file: 0 when it did, and what it does to the file.
enum class Effect {
  kWhole,      // the file holds "NEW"
  kAppended,   // "NEW" after what was there
  kOverStart,  // "NEW" over the first three bytes; the file must exist
  kAttribute,  // made read-only; the file must exist
  kEntry,      // acts on the directory entry (a link itself), not on the file
};
struct Road {
  const char* name;
  std::function<int(const std::string&)> write;
  Effect effect;
};

int stream_write(const std::string& path, const char* mode) {
  std::FILE* f = dos::fopen(path, mode);
  if (!f) return -1;
  const bool put = std::fputs("NEW", f) >= 0;
  return std::fclose(f) == 0 && put ? 0 : -1;
}

int handle_write(int h) {
  if (h < 0) return -1;
  const bool put = dos::write(h, "NEW", 3) == 3;
  return dos::close(h) == 0 && put ? 0 : -1;
}

const Road kWriteRoads[] = {
    {"safe replace",
     [](const std::string& p) {
       return dos::replace_file(p, std::vector<uint8_t>{'N', 'E', 'W'});
     },
     Effect::kWhole},
    {"stream wb", [](const std::string& p) { return stream_write(p, "wb"); }, Effect::kWhole},
    {"stream w (text)", [](const std::string& p) { return stream_write(p, "w"); }, Effect::kWhole},
    {"stream ab", [](const std::string& p) { return stream_write(p, "ab"); }, Effect::kAppended},
    {"stream a (text)", [](const std::string& p) { return stream_write(p, "a"); }, Effect::kAppended},
    {"stream r+b", [](const std::string& p) { return stream_write(p, "r+b"); }, Effect::kOverStart},
    {"create", [](const std::string& p) { return handle_write(dos::create(p, 0)); }, Effect::kWhole},
    {"open for writing", [](const std::string& p) { return handle_write(dos::open(p, 1)); }, Effect::kOverStart},
    {"open read/write", [](const std::string& p) { return handle_write(dos::open(p, 2)); }, Effect::kOverStart},
    {"set attributes", [](const std::string& p) { return dos::set_attributes(p, dos::kReadOnly); }, Effect::kAttribute},
    {"rename over", [](const std::string& p) { return dos::rename_replace("C:\\DATA\\SRC.TXT", p); }, Effect::kEntry},
    {"delete", [](const std::string& p) { return dos::remove(p); }, Effect::kEntry},
};

TEST_P(LinkTest, NoWriteRoadLeadsOutsideTheDrives) {
  const char* links[] = {"C:\\DATA\\ABS.ECA",   "C:\\DATA\\REL.ECA",      "C:\\DATA\\NEWOUT.ECA",
                         "C:\\DOCS\\A-1-1.ECD", "C:\\OUTDIR\\VICTIM.ECA", "C:\\OUTDIR\\NEW.ECA"};
  for (const Road& road : kWriteRoads) {
    for (const char* link : links) {
      SCOPED_TRACE(std::string(road.name) + " " + link);
      EXPECT_NE(road.write(link), 0);
      EXPECT_EQ(slurp(outside_ + "/victim.eca"), "SECRET");
      EXPECT_EQ(slurp(outside_ + "/lib.ecd"), "LIBRARY");
      EXPECT_FALSE(fs::exists(outside_ + "/made.eca"));
      EXPECT_FALSE(fs::exists(outside_ + "/NEW.ECA"));
      EXPECT_EQ(std::distance(fs::directory_iterator(outside_), fs::directory_iterator()), 2);
    }
  }
  // The links stay as they were, and the save says why it was refused.
  EXPECT_TRUE(fs::is_symlink(host("DATA/ABS.ECA")));
  EXPECT_TRUE(fs::is_symlink(host("DOCS/A-1-1.ECD")));
  EXPECT_EQ(dos::replace_file("C:\\DATA\\ABS.ECA", std::vector<uint8_t>{'x'}), -1);
  EXPECT_EQ(dos::last_error(), dos::kAccessDenied);
  EXPECT_EQ(dos::last_error_reason(), "A link to a place outside the drives: not written");
  // A later, unrelated refusal is not given those words.
  ::chmod(host("DATA/REAL.ECA").c_str(), 0444);
  EXPECT_EQ(dos::replace_file("C:\\DATA\\REAL.ECA", std::vector<uint8_t>{'x'}), -1);
  EXPECT_EQ(dos::last_error_reason(), "Read-only file");
  // Nor does a replace by host path, as of the hidden files beside a report.
  fs::create_symlink(outside_ + "/victim.eca", host("DATA/.ABS.ECA.recovery"));
  for (const char* rel : {"DATA/ABS.ECA", "DATA/REL.ECA", "DATA/.ABS.ECA.recovery"}) {
    SCOPED_TRACE(rel);
    EXPECT_EQ(dos::replace_host_file(host(rel), std::vector<uint8_t>{'x'}), -1);
    EXPECT_EQ(dos::last_error_reason(), "A link to a place outside the drives: not written");
  }
  EXPECT_EQ(slurp(outside_ + "/victim.eca"), "SECRET");
  // Reads do not follow them either.
  EXPECT_EQ(dos::fopen("C:\\DATA\\ABS.ECA", "rb"), nullptr);
  EXPECT_FALSE(dos::host_path("C:\\DATA\\REL.ECA", false));
}

TEST_P(LinkTest, LinksIntoAnotherDriveAreFollowedThere) {
  struct Case {
    const char* path;
    const char* link;    // the link's host name below drive C ("" when a folder on the way is the link)
    std::string target;  // what the link says
    std::string file;    // the file it leads to
  };
  const Case cases[] = {
      {"C:\\DATA\\TOD.ECA", "DATA/TOD.ECA", drive_d_ + "/REPORTS/D.ECA", drive_d_ + "/REPORTS/D.ECA"},
      {"C:\\DATA\\NEWD.ECA", "DATA/NEWD.ECA", "../../D/REPORTS/NEWD.ECA", drive_d_ + "/REPORTS/NEWD.ECA"},
      {"C:\\DATA\\SELF.ECA", "DATA/SELF.ECA", root_ + "/DATA/REAL.ECA", root_ + "/DATA/REAL.ECA"},
      {"C:\\SHARED\\D.ECA", "", "", drive_d_ + "/REPORTS/D.ECA"},
  };
  // Reads go the same way.
  reset_drive_d();
  std::FILE* f = dos::fopen("C:\\DATA\\TOD.ECA", "rb");
  ASSERT_NE(f, nullptr);
  char buf[16] = {};
  EXPECT_EQ(std::string(buf, std::fread(buf, 1, sizeof buf, f)), "on D");
  std::fclose(f);
  dos::FindData fd;
  ASSERT_EQ(dos::find_first("C:\\SHARED\\*.*", 0, fd), 0);
  EXPECT_STREQ(fd.name, "D.ECA");
  EXPECT_EQ(dos::file_size("C:\\DATA\\TOD.ECA"), 4);
  EXPECT_EQ(slurp(outside_ + "/victim.eca"), "SECRET");
  for (const Case& c : cases) {
    for (const Road& road : kWriteRoads) {
      SCOPED_TRACE(std::string(road.name) + " " + c.path);
      reset_drive_d();
      put("DATA/REAL.ECA", "real");
      put("DATA/SRC.TXT", "NEW");
      fs::remove(drive_d_ + "/REPORTS/NEWD.ECA");
      const std::string link = *c.link ? host(c.link) : "";
      if (!link.empty()) {
        fs::remove(link);
        fs::create_symlink(c.target, link);
      }
      const bool had = fs::exists(c.file);
      const std::string before = had ? slurp(c.file) : "";
      const int rc = road.write(c.path);
      const bool needs_file =
          road.effect == Effect::kOverStart || road.effect == Effect::kAttribute || std::string(road.name) == "delete";
      if (needs_file && !had) {
        EXPECT_NE(rc, 0);
        EXPECT_FALSE(fs::exists(c.file));
        continue;
      }
      ASSERT_EQ(rc, 0);
      switch (road.effect) {
        case Effect::kWhole: EXPECT_EQ(slurp(c.file), "NEW"); break;
        case Effect::kAppended: EXPECT_EQ(slurp(c.file), before + "NEW"); break;
        case Effect::kOverStart: EXPECT_EQ(slurp(c.file), "NEW" + before.substr(3)); break;
        case Effect::kAttribute:
          EXPECT_EQ(fs::status(c.file).permissions() & fs::perms::owner_write, fs::perms::none);
          ::chmod(c.file.c_str(), 0644);
          break;
        case Effect::kEntry:
          if (link.empty()) {
            // Through a linked folder the entry is the file itself.
            EXPECT_EQ(fs::exists(c.file), std::string(road.name) == "rename over");
          } else {
            // The link goes (or is replaced); the file it led to stays.
            EXPECT_FALSE(fs::is_symlink(link));
            EXPECT_EQ(slurp(c.file), before);
          }
          break;
      }
      if (!link.empty() && road.effect != Effect::kEntry) {
        EXPECT_TRUE(fs::is_symlink(link));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Resolution, LinkTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CheckedWalk" : "Openat2"; });

}  // namespace
