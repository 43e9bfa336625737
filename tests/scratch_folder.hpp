#pragma once

// Folders and limits for the tests that read and write files.

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace korvelin::testing {

// A fresh empty folder for one test, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    // A short name, so that messages naming a file in it fit on one screen row.
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("kv-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // The names in the folder, sorted, so that a test can see that no temporary file was left.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  std::filesystem::path path_;
};

// A scratch folder that is the current folder while it lives.
class CurrentScratchFolder : public ScratchFolder {
 public:
  CurrentScratchFolder() : home_(std::filesystem::current_path()) {
    std::filesystem::current_path(path());
  }
  ~CurrentScratchFolder() { std::filesystem::current_path(home_); }

 private:
  std::filesystem::path home_;
};

// While it lives, no file of this process may grow past `bytes`: a write beyond fails as on
// a full disk (the signal that would end the process is ignored). Works for root as for
// anyone.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

}  // namespace korvelin::testing
