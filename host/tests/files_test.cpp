#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "files.h"

namespace fs = std::filesystem;
using namespace kernwell;

namespace {
fs::path fresh_dir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("kernwell-files-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

TEST(AtomicWrite, WritesAndOverwrites) {
  fs::path dir = fresh_dir("ok");
  std::vector<uint8_t> bytes{0, 1, 2, 255};
  ASSERT_FALSE(write_file_atomically((dir / "a.bin").string(), bytes));
  EXPECT_EQ(read(dir / "a.bin"), std::string("\0\1\2\xff", 4));
  ASSERT_FALSE(write_file_atomically((dir / "a.bin").string(), {'x'}));
  EXPECT_EQ(read(dir / "a.bin"), "x");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left
  fs::remove_all(dir);
}

TEST(AtomicWrite, AFailedOverwriteLeavesTheOldFileWhole) {
  fs::path dir = fresh_dir("full");
  std::ofstream(dir / "font.otf") << "the only copy";
  // A disk that fills up half way: the process may not write past 4 KiB.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto failure = write_file_atomically((dir / "font.otf").string(), std::vector<uint8_t>(100000, 'z'));
  setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, "File too large");
  EXPECT_EQ(read(dir / "font.otf"), "the only copy");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(AtomicWrite, AMissingFolderIsNotCreated) {
  fs::path dir = fresh_dir("missing");
  auto failure = write_file_atomically((dir / "nope" / "a.txt").string(), {'a'});
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, "No such file or directory");
  EXPECT_FALSE(fs::exists(dir / "nope"));
  fs::remove_all(dir);
}

TEST(AtomicWrite, TheLongestNamesSaveTheirTemporaryNameIsShortened) {
  fs::path dir = fresh_dir("long");
  std::string cjk;
  for (int i = 0; i < 82; ++i) cjk += "\xE5\xAD\x97";  // 字: 246 bytes
  for (const std::string& name : {std::string(255, 'a'), std::string(248, 'b'), cjk + ".otf", cjk + "12345.otf"}) {
    ASSERT_LE(name.size(), 255u);
    EXPECT_FALSE(write_file_atomically((dir / name).string(), {'x'})) << name.size() << " bytes";
    EXPECT_EQ(read(dir / name), "x");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);
  fs::remove_all(dir);
}

TEST(AtomicWrite, TemporaryNamesStayWithinTheLimitOnWholeCharacters) {
  EXPECT_EQ(temporary_name("font.otf", 255), ".font.otf.XXXXXX");
  EXPECT_EQ(temporary_name(std::string(255, 'a'), 255), "." + std::string(247, 'a') + ".XXXXXX");
  std::string cjk;
  for (int i = 0; i < 85; ++i) cjk += "\xE5\xAD\x97";  // 255 bytes
  std::string temp = temporary_name(cjk, 255);
  EXPECT_LE(temp.size(), 255u);
  EXPECT_EQ(temp, "." + cjk.substr(0, 82 * 3) + ".XXXXXX");  // 247 bytes fit 82 whole characters
  EXPECT_EQ(temporary_name(cjk.substr(0, 82 * 3) + "a", 255), "." + cjk.substr(0, 82 * 3) + "a.XXXXXX");
}

TEST(AtomicWrite, AnAbandonedSaveWritesNothing) {
  fs::path dir = fresh_dir("abandoned");
  std::ofstream(dir / "kept.txt") << "the old text";
  std::atomic<bool> abandoned{true};
  auto failure = write_file_atomically((dir / "kept.txt").string(), {'n', 'e', 'w'}, &abandoned);
  ASSERT_TRUE(failure);
  EXPECT_EQ(read(dir / "kept.txt"), "the old text");
  EXPECT_FALSE(write_file_atomically((dir / "new.txt").string(), {'x'}, &abandoned) == std::nullopt);
  EXPECT_FALSE(fs::exists(dir / "new.txt"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left
  abandoned = false;
  EXPECT_FALSE(write_file_atomically((dir / "new.txt").string(), {'x'}, &abandoned));
  EXPECT_EQ(read(dir / "new.txt"), "x");
  fs::remove_all(dir);
}

TEST(AtomicWrite, AFileWrittenInPiecesAppearsOnlyWhenCommitted) {
  fs::path dir = fresh_dir("pieces");
  std::ofstream(dir / "kept.txt") << "the old text";
  auto count = [&] { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); };
  {
    AtomicFile file;
    ASSERT_FALSE(file.open((dir / "kept.txt").string()));
    ASSERT_FALSE(file.write(reinterpret_cast<const uint8_t*>("new "), 4));
    ASSERT_FALSE(file.write(reinterpret_cast<const uint8_t*>("text"), 4));
    EXPECT_EQ(read(dir / "kept.txt"), "the old text");  // nothing in place before the commit
    EXPECT_EQ(count(), 2);
    ASSERT_FALSE(file.commit());
  }
  EXPECT_EQ(read(dir / "kept.txt"), "new text");
  EXPECT_EQ(count(), 1);
  // Given up half way, discarded or dropped: the old file stays, no temporary either.
  for (int how = 0; how < 3; ++how) {
    AtomicFile file;
    ASSERT_FALSE(file.open((dir / "kept.txt").string()));
    ASSERT_FALSE(file.write(reinterpret_cast<const uint8_t*>("half"), 4));
    std::atomic<bool> abandoned{true};
    if (how == 0) EXPECT_TRUE(file.commit(&abandoned));
    if (how == 1) file.discard();
    if (how == 2) continue;  // dropped
    EXPECT_EQ(count(), 1);
  }
  EXPECT_EQ(read(dir / "kept.txt"), "new text");
  EXPECT_EQ(count(), 1);
  // A file with another name is written where it is, from the pieces.
  fs::create_hard_link(dir / "kept.txt", dir / "other.txt");
  {
    AtomicFile file;
    ASSERT_FALSE(file.open((dir / "kept.txt").string()));
    ASSERT_FALSE(file.write(reinterpret_cast<const uint8_t*>("linked"), 6));
    ASSERT_FALSE(file.commit());
  }
  EXPECT_EQ(read(dir / "other.txt"), "linked");
  EXPECT_EQ(count(), 2);
  fs::remove_all(dir);
}

namespace {
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}
struct Umask {
  mode_t old;
  explicit Umask(mode_t mask) : old(::umask(mask)) {}
  ~Umask() { ::umask(old); }
};
}  // namespace

TEST(AtomicWrite, ANewFileFollowsTheUmaskAnOverwriteKeepsTheOldMode) {
  fs::path dir = fresh_dir("modes");
  struct Case {
    mode_t umask;
    std::optional<mode_t> before;  // the mode of a file already there
    mode_t after;
  } cases[] = {
      {022, std::nullopt, 0644},
      {077, std::nullopt, 0600},
      {002, std::nullopt, 0664},
      {022, 0600, 0600},  // a private file stays private
      {077, 0640, 0640},
      {022, 0755, 0755},
      {000, 0600, 0600},
  };
  int n = 0;
  for (const Case& c : cases) {
    fs::path file = dir / ("f" + std::to_string(n++));
    if (c.before) {
      std::ofstream(file) << "old";
      ::chmod(file.c_str(), *c.before);
    }
    Umask mask(c.umask);
    ASSERT_FALSE(write_file_atomically(file.string(), {'n', 'e', 'w'}));
    EXPECT_EQ(mode_of(file), c.after) << "umask " << std::oct << c.umask << " before " << c.before.value_or(0);
    EXPECT_EQ(read(file), "new");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), n);  // no temporary left
  fs::remove_all(dir);
}

TEST(AtomicWrite, AReadOnlyFileIsReplacedOnlyWhenThePersonSaysSo) {
  fs::path dir = fresh_dir("readonly");
  fs::path file = dir / "kept.otf";
  std::ofstream(file) << "the old font";
  ::chmod(file.c_str(), 0444);
  auto refused = write_file_atomically(file.string(), {'x'});
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused, kReadOnly);
  EXPECT_EQ(read(file), "the old font");
  EXPECT_FALSE(write_file_atomically(file.string(), {'x'}, nullptr, true));
  EXPECT_EQ(read(file), "x");
  EXPECT_EQ(mode_of(file), 0444u);  // and it stays read-only
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(AtomicWrite, HardLinksAndSymbolicLinksKeepNamingTheSavedFile) {
  fs::path dir = fresh_dir("links");
  std::ofstream(dir / "a.txt") << "old";
  fs::create_hard_link(dir / "a.txt", dir / "b.txt");
  ::chmod((dir / "a.txt").c_str(), 0600);
  ASSERT_FALSE(write_file_atomically((dir / "a.txt").string(), {'n', 'e', 'w', '!'}));
  EXPECT_EQ(read(dir / "b.txt"), "new!");
  EXPECT_EQ(fs::hard_link_count(dir / "a.txt"), 2u);
  EXPECT_EQ(mode_of(dir / "b.txt"), 0600u);
  ASSERT_FALSE(write_file_atomically((dir / "b.txt").string(), {'s'}));  // shorter: the rest is cut off
  EXPECT_EQ(read(dir / "a.txt"), "s");

  std::ofstream(dir / "target.txt") << "old";
  fs::create_symlink("target.txt", dir / "link.txt");
  ASSERT_FALSE(write_file_atomically((dir / "link.txt").string(), {'t'}));
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(read(dir / "target.txt"), "t");
  fs::remove_all(dir);
}

TEST(AtomicWrite, AnOverwriteKeepsTheOldOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner takes the superuser";
  fs::path dir = fresh_dir("owner");
  fs::path file = dir / "theirs.txt";
  std::ofstream(file) << "old";
  ASSERT_EQ(::chown(file.c_str(), 4321, 4321), 0);
  ASSERT_FALSE(write_file_atomically(file.string(), {'x'}));
  struct stat st {};
  ::stat(file.c_str(), &st);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4321u);
  fs::remove_all(dir);
}
