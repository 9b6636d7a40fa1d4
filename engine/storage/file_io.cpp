/*
 * Reads whole files under a size limit, replaces files atomically and clears away temporaries left
 * by interrupted replacements. System call failures become texts built from errno. write_atomic
 * and is_temporary_name depend on the same name pattern: change it in one only, and
 * remove_stale_temporaries no longer finds the leftovers. Open descriptors sit in an FdGuard, so
 * early returns close them.
 */
#include "engine/storage/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace eng {

namespace {

std::string errno_text(int err) { return std::generic_category().message(err); }

void set_error(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Closes the descriptor unless it was released.
class FdGuard {
 public:
  explicit FdGuard(int fd) : _fd(fd) {}
  ~FdGuard() {
    if (_fd >= 0) ::close(_fd);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int get() const { return _fd; }
  // Hands the descriptor over to the caller, who must close it; the destructor then sees -1 and
  // does nothing.
  int release() {
    const int fd = _fd;
    _fd = -1;
    return fd;
  }

 private:
  int _fd;
};

// write may accept only part of the data: if it takes 4 of 10 bytes, the next round starts at
// offset 4 with 6 left. A call interrupted by a signal is simply repeated.
bool write_all(int fd, std::string_view data, int* err) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      return false;
    }
    // Without this case a write that makes no progress would loop forever.
    if (n == 0) {
      *err = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

FileIO::ReadResult FileIO::read(const std::filesystem::path& path, std::size_t max_bytes) {
  ReadResult result;
  const int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // status starts as FAILED, so the other failure paths in this function only have to fill in
  // error.
  if (raw < 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) {
      result.status = ReadStatus::MISSING;
    } else {
      result.error = errno_text(err);
    }
    return result;
  }
  FdGuard fd(raw);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    result.error = errno_text(errno);
    return result;
  }
  if (S_ISDIR(st.st_mode)) {
    result.error = "is a directory";
    return result;
  }
  // Refuses a file known to be too large before reading any of it. The size is only a first hint,
  // since a file can grow after fstat and some special files report 0.
  if (st.st_size > 0 && static_cast<std::size_t>(st.st_size) > max_bytes) {
    result.error = "file too large";
    return result;
  }
  std::string data;
  if (st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errno_text(errno);
      return result;
    }
    if (n == 0) break;
    // This check enforces the limit on the bytes actually read; a file of exactly max_bytes still
    // passes.
    if (data.size() + static_cast<std::size_t>(n) > max_bytes) {
      result.error = "file too large";
      return result;
    }
    data.append(buffer, static_cast<std::size_t>(n));
  }
  result.status = ReadStatus::OK;
  result.data = std::move(data);
  return result;
}

namespace {

constexpr std::string_view kTmpMark = ".tmp-";
constexpr std::size_t kTmpSuffix = 6;  // the XXXXXX mkostemp fills in

// ".NAME.tmp-XXXXXX", as write_atomic names its temporary files.
bool is_temporary_name(const std::string& name) {
  // The shortest match has 13 characters: a dot, one character of name, the 5 of the mark and 6
  // more. For .a.tmp-Ab3dE9 the mark is then compared at index 13 - 6 - 5 = 2.
  if (name.size() < 1 + 1 + kTmpMark.size() + kTmpSuffix || name[0] != '.') return false;
  return name.compare(name.size() - kTmpSuffix - kTmpMark.size(), kTmpMark.size(), kTmpMark) == 0;
}

}  // namespace

int FileIO::remove_stale_temporaries(const std::filesystem::path& dir, std::chrono::seconds max_age) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return 0;
  const auto now = std::filesystem::file_time_type::clock::now();
  int removed = 0;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::filesystem::directory_entry& e = *it;
    std::error_code entry_ec;
    if (!is_temporary_name(e.path().filename().string()) || !e.is_regular_file(entry_ec)) continue;
    const auto written = e.last_write_time(entry_ec);
    // A file whose time cannot be read is kept, and so is one dated in the future, since its age
    // is negative.
    if (entry_ec || now - written < max_age) continue;
    if (std::filesystem::remove(e.path(), entry_ec)) ++removed;
  }
  return removed;
}

bool FileIO::write_atomic(const std::filesystem::path& path, std::string_view data, std::string* error) {
  const std::filesystem::path name = path.filename();
  // A path ending in a slash has an empty filename and is refused here too.
  if (name.empty() || name == "." || name == "..") {
    set_error(error, "not a file path: " + path.string());
    return false;
  }
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  // The temporary sits beside the target because rename cannot move a file across file systems.
  std::string tmp = (dir / ("." + name.string() + ".tmp-XXXXXX")).string();
  // mkostemp overwrites the X characters in place, so it needs a writable, NUL-terminated copy;
  // tmp takes the final name from it afterwards.
  std::vector<char> tmpl(tmp.begin(), tmp.end());
  tmpl.push_back('\0');
  FdGuard fd(::mkostemp(tmpl.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    set_error(error, "cannot create a file in " + dir.string() + ": " + errno_text(errno));
    return false;
  }
  tmp.assign(tmpl.data());
  int err = 0;
  bool ok = write_all(fd.get(), data, &err);
  // The data has to be on disk before the rename; otherwise a crash could leave the target's name
  // on a file with missing contents.
  if (ok && ::fsync(fd.get()) != 0) {
    err = errno;
    ok = false;
  }
  // Released first so that the result of close can be checked without the guard closing the same
  // number again.
  const int closing = fd.release();
  if (::close(closing) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  // err was saved at the step that failed, since unlink may change errno.
  if (!ok) {
    ::unlink(tmp.c_str());
    set_error(error, "cannot write " + path.string() + ": " + errno_text(err));
    return false;
  }
  // The rename is only durable once the folder itself reaches the disk.
  FdGuard dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The result does not affect the return value: by now the target already holds the new data.
  if (dir_fd.get() >= 0) ::fsync(dir_fd.get());
  return true;
}

}  // namespace eng
