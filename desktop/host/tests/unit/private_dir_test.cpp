#include "platform/private_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include <glib.h>

namespace qn {
namespace {

namespace fs = std::filesystem;

struct Scratch {
  fs::path dir;
  Scratch() {
    std::string name = (fs::temp_directory_path() / "qn-private-dir-test-XXXXXX").string();
    dir = mkdtemp(name.data());
  }
  ~Scratch() { fs::remove_all(dir); }
};

std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PrivateDir, FreshFolderOnlyTheUserCanEnterAndItsFilesGoWithIt) {
  Scratch scratch;
  fs::path first_path;
  {
    PrivateDir first(scratch.dir, "quillnest-tray-");
    PrivateDir second(scratch.dir, "quillnest-tray-");
    first_path = first.path();
    EXPECT_NE(first.path(), second.path());
    EXPECT_EQ(first.path().parent_path(), scratch.dir);
    EXPECT_TRUE(first.path().filename().string().starts_with("quillnest-tray-"));
    struct stat st {};
    ASSERT_EQ(lstat(first.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());

    const fs::path file = first.write_new("main-tray.png", "png bytes");
    EXPECT_EQ(file, first.path() / "main-tray.png");
    EXPECT_EQ(read(file), "png bytes");
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Written once: a second write of the same name is refused and keeps the first.
    EXPECT_THROW(first.write_new("main-tray.png", "other"), std::runtime_error);
    EXPECT_EQ(read(file), "png bytes");
    for (const char* bad : {"", ".", "..", "a/b", "../escape"})
      EXPECT_THROW(first.write_new(bad, "x"), std::runtime_error) << bad;

    PrivateDir moved = std::move(first);
    EXPECT_EQ(moved.path(), first_path);
    EXPECT_TRUE(first.path().empty());
  }
  EXPECT_FALSE(fs::exists(first_path));
  EXPECT_TRUE(fs::is_empty(scratch.dir));
}

TEST(PrivateDir, NeverWritesThroughALinkPlantedInItsFolder) {
  Scratch scratch;
  const fs::path victim = scratch.dir / "victim";
  std::ofstream(victim) << "keep me";
  {
    PrivateDir dir(scratch.dir, "quillnest-tray-");
    fs::create_symlink(victim, dir.path() / "main-tray.png");
    EXPECT_THROW(dir.write_new("main-tray.png", "png bytes"), std::runtime_error);
    fs::remove(dir.path() / "main-tray.png");
  }
  EXPECT_EQ(read(victim), "keep me");
  EXPECT_THROW(PrivateDir(scratch.dir / "missing", "quillnest-tray-"), std::runtime_error);
}

TEST(PrivateDir, BaseIsTheRuntimeDirectoryOnlyWhenItIsTheUsersOwnPrivateFolder) {
  Scratch scratch;
  const fs::path mine = scratch.dir / "mine", open = scratch.dir / "open", link = scratch.dir / "link";
  fs::create_directory(mine);
  fs::permissions(mine, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory(open);
  fs::permissions(open, fs::perms::all, fs::perm_options::replace);
  fs::create_directory_symlink(mine, link);
  const std::optional<std::string> saved = getenv("XDG_RUNTIME_DIR") ? std::optional<std::string>(getenv("XDG_RUNTIME_DIR")) : std::nullopt;
  const fs::path tmp = g_get_tmp_dir();
  struct Case {
    std::optional<std::string> runtime;
    fs::path base;
  } cases[] = {
      {mine.string(), mine},
      {std::nullopt, tmp},
      {"", tmp},
      {"relative/dir", tmp},
      {open.string(), tmp},   // others may write there
      {link.string(), tmp},   // a link, wherever it points
      {(scratch.dir / "missing").string(), tmp},
  };
  for (const auto& c : cases) {
    if (c.runtime)
      setenv("XDG_RUNTIME_DIR", c.runtime->c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(private_folder_base(), c.base) << c.runtime.value_or("(unset)");
  }
  if (geteuid() == 0) {  // a folder of someone else's
    ASSERT_EQ(chown(mine.c_str(), 65534, 65534), 0);
    setenv("XDG_RUNTIME_DIR", mine.c_str(), 1);
    EXPECT_EQ(private_folder_base(), tmp);
  }
  if (saved)
    setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace qn
