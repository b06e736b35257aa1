#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

// A folder only this user can enter (mode 0700), created under a fresh name, for files the host
// writes. Files are created new, never through a link; they and the folder go with the object.
class PrivateDir {
 public:
  PrivateDir() = default;
  // Creates "<base>/<prefix>XXXXXX". Throws std::runtime_error.
  PrivateDir(const std::filesystem::path& base, const std::string& prefix);
  PrivateDir(PrivateDir&& o) noexcept;
  PrivateDir& operator=(PrivateDir&& o) noexcept;
  ~PrivateDir();

  // Writes a file that must not exist yet; returns its path. Throws std::runtime_error.
  std::filesystem::path write_new(const std::string& name, std::string_view bytes);
  const std::filesystem::path& path() const { return path_; }

 private:
  void remove();
  std::filesystem::path path_;
  int fd_ = -1;
  std::vector<std::string> files_;
};

// Where private folders go: the per-user runtime directory when it is this user's own private
// directory, otherwise the temporary directory.
std::filesystem::path private_folder_base();

}  // namespace qn
