#include "core/download_name.hpp"

#include <gtest/gtest.h>

#include <set>

namespace qn {
namespace {

TEST(DownloadName, KeepsOnlyAPlainFileName) {
  const std::string long_stem(300, 'a');
  std::string e_acute;
  for (int i = 0; i < 150; ++i) e_acute += "\xC3\xA9";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"quillnest-mes-donnees.json", "quillnest-mes-donnees.json"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"C:\\Users\\x\\rapport.pdf", "rapport.pdf"},
      {"a\nb\tc\x7F.txt", "abc.txt"},
      {"", "telechargement"},
      {"..", "telechargement"},
      {"dossier/", "telechargement"},
      {"  photo.png  ", "photo.png"},
      {long_stem + ".json", std::string(195, 'a') + ".json"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(safe_download_name(in), out) << in;
  const std::string cut = safe_download_name(e_acute + ".txt");
  EXPECT_LE(cut.size(), 200u);
  EXPECT_EQ(cut.substr(cut.size() - 4), ".txt");
  EXPECT_EQ((cut.size() - 4) % 2, 0u) << "no half character before the extension";
}

TEST(DownloadName, NeverOverwritesAFile) {
  std::set<std::string> taken = {"/d/export.json", "/d/export (1).json", "/d/notes"};
  const auto exists = [&](const std::string& p) { return taken.count(p) > 0; };
  EXPECT_EQ(free_download_path("/d", "new.json", exists), "/d/new.json");
  EXPECT_EQ(free_download_path("/d/", "export.json", exists), "/d/export (2).json");
  EXPECT_EQ(free_download_path("/d", "notes", exists), "/d/notes (1)");
  EXPECT_EQ(free_download_path("/d", "x", [](const std::string&) { return true; }), "");
}

}  // namespace
}  // namespace qn
