// vork-run --list prints the devices of the experiment after the listing, as the report does.

#include "DeviceTestKit.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "diagram/DrawParts.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#ifdef VORK_RUN_PATH
namespace vork {
namespace {

namespace fs = std::filesystem;

// Runs the runner with --list on the file, merging stderr into stdout, and returns everything it
// printed. The path is single-quoted for the shell.
std::string RunList(const fs::path& file) {
  const std::string command = std::string(VORK_RUN_PATH) + " --list '" + file.string() + "' 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// Saves an experiment with one device on a socket, then checks that the listing has a Devices
// section naming it with its address. A file without devices prints No devices.
TEST(ListDevicesRunTest, ListShowsTheDevicesOfTheFile) {
  const fs::path dir = fs::temp_directory_path() / ("vork-list-devices-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    test::TDeviceHost host;
    TExperimentFiles files(host);
    files.Experiment().AddBlock(files.Experiment().Diagram().AddBlock("Main", 10, 10));
    TDevice* d = host.Devices.NewDevice();
    d->CoreDevice().DeviceName = "Meter";
    // The runner has no communication tree: the socket keeps the address its file gives it.
    d->MoveToHolder(host.Devices.Tree().SocketHolder("127.0.0.1", 5025));
    ASSERT_TRUE(files.SaveExperimentFile((dir / "meter.vke").string()));
  }
  const std::string out = RunList(dir / "meter.vke");
  EXPECT_NE(out.find("\nDevices\n\nDevice:\tMeter\n\tCommunication Parameters:\n"), std::string::npos) << out;
  EXPECT_NE(out.find("127.0.0.1"), std::string::npos) << out;
  EXPECT_NE(RunList(fs::path(VORK_EXAMPLES_DIR) / "flow-demo.vke").find("\nDevices\nNo devices\n"), std::string::npos);
  fs::remove_all(dir);
}

} // namespace
} // namespace vork
#endif
