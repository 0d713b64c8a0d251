// A program that runs one data-file experiment for the crash tests, which kill it or fill
// its disk. It counts N up from 1 and writes each value as a line of <dir>/.../data.txt.
//
//   vork_datafile_child loop <dir> keep|close   runs until killed
//   vork_datafile_child full <dir>              runs on a tiny disk until writing fails,
//       then prints "limit: tmpfs" or "limit: rlimit" and "message: " + the run's message
//       and copies the data file to <dir>/result.txt.
//
// The tiny disk is a 64 KiB tmpfs in a mount namespace of the program's own when the system
// allows one; otherwise a file-size limit (RLIMIT_FSIZE, with SIGXFSZ ignored so that the
// write fails instead of the program dying) gives the same failure of write(2).

#include "../DataFileKit.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool WriteText(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out.flush());
}

// A private mount namespace (as an unprivileged user through a user namespace too) with a
// small tmpfs on dir.
bool MountTinyDisk(const fs::path& dir) {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWNS) != 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    WriteText("/proc/self/setgroups", "deny");
    if (!WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")) return false;
    if (!WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) return false;
  }
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  return ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  const fs::path dir = argv[2];
  fs::path dataDir = dir;
  std::string limit;
  rlimit before{};
  if (mode == "full") {
    dataDir = dir / "disk";
    fs::create_directories(dataDir);
    if (MountTinyDisk(dataDir)) {
      limit = "tmpfs";
    } else {
      limit = "rlimit";
      std::signal(SIGXFSZ, SIG_IGN);
      ::getrlimit(RLIMIT_FSIZE, &before);
      rlimit small = before;
      small.rlim_cur = 64 * 1024;
      ::setrlimit(RLIMIT_FSIZE, &small);
    }
  }
  vork::test::TDataFileLab lab;
  vork::TDataSingle* n = lab.Single("N", vork::eatINTEGER, "0");
  const bool close = argc > 3 && std::string(argv[3]) == "close";
  vork::TSingleExpFile* file = lab.SingleFile((dataDir / "data.txt").string(), true, close);
  vork::TLabelScript* label = lab.Label();
  lab.Increment(n);
  lab.Output(file, {n});
  lab.Repeat(label, std::numeric_limits<std::int32_t>::max());
  std::printf("running\n");
  std::fflush(stdout);
  if (!lab.RunToEnd(std::chrono::seconds(120))) return 3;
  if (mode == "full") {
    if (limit == "rlimit") ::setrlimit(RLIMIT_FSIZE, &before);
    std::error_code ec;
    fs::copy_file(dataDir / "data.txt", dir / "result.txt", fs::copy_options::overwrite_existing, ec);
    std::printf("limit: %s\nmessage: %s\n", limit.c_str(), lab.Run.LastMessage().c_str());
  }
  return 0;
}
