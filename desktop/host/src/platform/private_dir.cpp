#include "platform/private_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <glib.h>

namespace qn {
namespace {

std::runtime_error failure(const std::string& what, const std::filesystem::path& path, int error) {
  return std::runtime_error(what + " " + path.string() + ": " + std::strerror(error));
}

}  // namespace

PrivateDir::PrivateDir(const std::filesystem::path& base, const std::string& prefix) {
  std::string name = (base / (prefix + "XXXXXX")).string();
  // A new name every time (mkdtemp): nothing that already exists, and nobody else's, is reused.
  if (!g_mkdtemp_full(name.data(), 0700)) throw failure("cannot create a private folder in", base, errno);
  path_ = name;
  fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 07777) != 0700) {
    const int error = fd_ < 0 ? errno : EPERM;
    remove();
    throw failure("not a private folder:", name, error);
  }
}

PrivateDir::PrivateDir(PrivateDir&& o) noexcept
    : path_(std::exchange(o.path_, {})), fd_(std::exchange(o.fd_, -1)), files_(std::exchange(o.files_, {})) {}

PrivateDir& PrivateDir::operator=(PrivateDir&& o) noexcept {
  if (this != &o) {
    remove();
    path_ = std::exchange(o.path_, {});
    fd_ = std::exchange(o.fd_, -1);
    files_ = std::exchange(o.files_, {});
  }
  return *this;
}

PrivateDir::~PrivateDir() { remove(); }

void PrivateDir::remove() {
  if (fd_ >= 0) {
    for (const auto& f : files_) unlinkat(fd_, f.c_str(), 0);
    close(fd_);
  }
  if (!path_.empty()) rmdir(path_.c_str());  // only if empty: it holds nothing we did not write
  fd_ = -1;
  path_.clear();
  files_.clear();
}

std::filesystem::path PrivateDir::write_new(const std::string& name, std::string_view bytes) {
  if (fd_ < 0 || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    throw std::runtime_error("cannot write '" + name + "' in " + path_.string());
  const std::filesystem::path file = path_ / name;
  const int out = openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) throw failure("cannot create", file, errno);
  files_.push_back(name);
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(out, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      close(out);
      throw failure("cannot write", file, error);
    }
    done += static_cast<size_t>(n);
  }
  if (close(out) != 0) throw failure("cannot write", file, errno);
  return file;
}

std::filesystem::path private_folder_base() {
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime && runtime[0] == '/' && lstat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
      (st.st_mode & 077) == 0)
    return runtime;
  return g_get_tmp_dir();
}

}  // namespace qn
