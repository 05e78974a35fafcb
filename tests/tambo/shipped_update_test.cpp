// A newer build brings the installation's shipped files and configuration
// up to date where the user never changed them, and keeps (and says once)
// what they changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tambo/config.h"
#include "tambo/install.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
void put(const std::string& p, const std::string& s) {
  fs::create_directories(fs::path(p).parent_path());
  std::ofstream(p, std::ios::binary) << s;
}
size_t notes_with(const std::vector<std::string>& notes, const std::string& start, const std::string& file) {
  size_t n = 0;
  for (const std::string& s : notes) n += s.rfind(start, 0) == 0 && s.find(file) != std::string::npos;
  return n;
}

struct Home {
  std::string root;
  tambo::InstallPaths p;
  tambo::BuiltFiles built;
  Home() {
    std::string t = (fs::temp_directory_path() / "shipped-XXXXXX").string();
    root = mkdtemp(t.data());
    p.config_dir = root + "/config/tambo";
    p.config_file = p.config_dir + "/tambo.ini";
    p.data_dir = root + "/data/tambo";
    p.drive_c = p.data_dir + "/C";
    p.shipped_list = p.data_dir + "/shipped.lst";
    built.data_dir = root + "/shipped";
  }
  ~Home() { fs::remove_all(root); }
  std::vector<std::string> provision() {
    std::vector<std::string> notes;
    std::string err;
    EXPECT_TRUE(tambo::provision(p, built, notes, err)) << err;
    return notes;
  }
  // What a later start does: provisioning only when something changed.
  std::vector<std::string> later_start() {
    std::vector<std::string> notes;
    tambo::provision_if_changed(p, built, notes);
    return notes;
  }
  std::string pak(const std::string& n) const { return p.drive_c + "/TAMBO/PAK/" + n; }
};

TEST(ShippedUpdate, UnchangedFilesFollowNewerBuildsChangedOnesStay) {
  Home h;
  put(h.built.data_dir + "/files/PAK/ERCCA-X.PAK", "x v1");
  put(h.built.data_dir + "/files/PAK/velm.pcd", "pcd v1");
  put(h.built.data_dir + "/files/PAK/ERCCA-E.PAK", "e v1");
  h.provision();
  put(h.pak("VELM.PCD"), "my printers");  // the user's own printer definitions
  fs::remove(h.pak("ERCCA-E.PAK"));       // and one item they do not want
  struct Step {
    const char* x;
    const char* pcd;
    const char* want_x;
    size_t updated_x, kept_pcd;  // notes of this run
  };
  const Step steps[] = {
      {"x v2", "pcd v2", "x v2", 1, 1},  // a newer build: X updated, the printers kept and said
      {"x v2", "pcd v2", "x v2", 0, 0},  // the same build again: nothing to say
      {"x v3", "pcd v3", "x v3", 1, 1},  // the next version is said once more
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.x);
    put(h.built.data_dir + "/files/PAK/ERCCA-X.PAK", s.x);
    put(h.built.data_dir + "/files/PAK/velm.pcd", s.pcd);
    const auto notes = h.provision();
    EXPECT_EQ(slurp(h.pak("ERCCA-X.PAK")), s.want_x);
    EXPECT_EQ(slurp(h.pak("VELM.PCD")), "my printers");
    EXPECT_FALSE(fs::exists(h.pak("ERCCA-E.PAK")));
    EXPECT_EQ(notes_with(notes, "updated ", "ERCCA-X.PAK"), s.updated_x);
    EXPECT_EQ(notes_with(notes, "kept ", "VELM.PCD"), s.kept_pcd);
  }
  // A list of an earlier release names files without fingerprints: a file
  // that is not a version an earlier release shipped counts as the user's.
  put(h.p.shipped_list, "PAK/ERCCA-X.PAK\nPAK/VELM.PCD\n");
  put(h.built.data_dir + "/files/PAK/ERCCA-X.PAK", "x v4");
  const auto notes = h.provision();
  EXPECT_EQ(slurp(h.pak("ERCCA-X.PAK")), "x v3");
  EXPECT_EQ(notes_with(notes, "kept ", "ERCCA-X.PAK"), 1u);
}

// A later start passes over provisioning only while nothing it looks at
// changed: a newer build's file, an installation folder removed, a changed
// configuration are each taken up.
TEST(ShippedUpdate, ALaterStartProvisionsWhenSomethingChanged) {
  Home h;
  put(h.built.data_dir + "/files/PAK/ERCCA-X.PAK", "x v1");
  h.provision();
  EXPECT_TRUE(h.later_start().empty());
  put(h.built.data_dir + "/files/PAK/ERCCA-X.PAK", "x v2 of a newer build");
  auto notes = h.later_start();
  EXPECT_EQ(notes_with(notes, "updated ", "ERCCA-X.PAK"), 1u);
  EXPECT_EQ(slurp(h.pak("ERCCA-X.PAK")), "x v2 of a newer build");
  EXPECT_TRUE(h.later_start().empty());
  fs::remove_all(fs::path(h.pak("ERCCA-X.PAK")).parent_path());
  h.later_start();
  EXPECT_TRUE(fs::is_directory(fs::path(h.pak("ERCCA-X.PAK")).parent_path()));
  EXPECT_FALSE(fs::exists(h.pak("ERCCA-X.PAK")));  // delivered before: the user removed it
  const std::string config = slurp(h.p.config_file);
  fs::remove(h.p.config_file);
  h.later_start();
  EXPECT_EQ(slurp(h.p.config_file), config);
}

// Reports saved, printed or removed in the installation's folders leave a
// later start to pass over provisioning: only what provisioning looks at
// counts, not the folders' own times.
TEST(ShippedUpdate, ALaterStartPassesOverTheUsersOwnFiles) {
  Home h;
  put(h.built.data_dir + "/files/PAK/ERCCA-X.PAK", "x v1");
  h.provision();
  EXPECT_TRUE(h.later_start().empty());
  const std::string stamp = slurp(h.p.shipped_list + ".stamp");
  ASSERT_FALSE(stamp.empty());
  for (const char* f : {"DATA/SMITH.ECA", "DATA/SMITH.ECS", "PAK/MYCLIENT.PAK", "ARCHIVE/OLD.ECA"})
    put(h.p.drive_c + "/TAMBO/" + f, "the user's own");
  fs::remove(h.p.drive_c + "/TAMBO/DATA/SMITH.ECS");
  EXPECT_TRUE(h.later_start().empty());
  EXPECT_EQ(slurp(h.p.shipped_list + ".stamp"), stamp);  // not provisioned again
}

TEST(ShippedUpdate, TheConfigurationOfAnEarlierReleaseTakesTheNewDefaults) {
  Home h;
  h.provision();
  auto read = tambo::load_config(h.p.config_file);
  ASSERT_TRUE(read) << read.why().text();
  tambo::Config& now = *read;
  const std::string prn = now.devices["PRN"];
  const std::string fresh = tambo::format_config(tambo::default_config(h.p, prn));
  // As an earlier release wrote it: every PDF into DATA\PRINTOUT.PDF.
  tambo::Config earlier = tambo::default_config(h.p, prn);
  earlier.devices["LPT2"] = "pdf:" + h.p.drive_c + "/TAMBO/DATA/PRINTOUT.PDF";
  put(h.p.config_file, tambo::format_config(earlier));
  fs::remove(h.p.shipped_list);
  h.provision();
  EXPECT_EQ(slurp(h.p.config_file), fresh);
  // A configuration the user changed in an earlier release is theirs: kept,
  // and said once.
  const std::string mine = tambo::format_config(earlier) + "; my note\n";
  put(h.p.config_file, mine);
  fs::remove(h.p.shipped_list);
  auto notes = h.provision();
  EXPECT_EQ(slurp(h.p.config_file), mine);
  EXPECT_EQ(notes_with(notes, "kept ", "tambo.ini"), 1u);
  notes = h.provision();
  EXPECT_EQ(notes_with(notes, "kept ", "tambo.ini"), 0u);
}

}  // namespace
