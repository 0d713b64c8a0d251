// The experiment's small objects live in chunks that go back to the heap when their last
// object is freed, on whichever thread that happens.

#include "base/ObjectPool.h"
#include "devices/DeviceList.h"
#include "EveryCommandExperiment.h"
#include "HeadlessHost.h"
#include "LabHost.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vork {
namespace {

using test::TLabHost;

struct TPlaced {
  void* Object;
  std::size_t Size;
  unsigned char Fill;
};

// Objects of mixed sizes, some too big for a chunk; each filled with its own index.
std::vector<TPlaced> PlaceMany(int count) {
  static constexpr std::size_t kSizes[] = {8, 24, 40, 48, 72, 104, 200, 512, 513, 2000};
  std::vector<TPlaced> placed;
  for (int k = 0; k < count; ++k) {
    const std::size_t size = kSizes[k % std::size(kSizes)];
    void* object = pool::Allocate(size);
    const auto fill = static_cast<unsigned char>(k);
    std::memset(object, fill, size);
    placed.push_back({object, size, fill});
  }
  return placed;
}

void ExpectIntactAndRelease(const std::vector<TPlaced>& placed) {
  for (const TPlaced& p : placed) {
    const auto* bytes = static_cast<const unsigned char*>(p.Object);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % 16, 0u);
    EXPECT_TRUE(std::all_of(bytes, bytes + p.Size, [&](unsigned char b) { return b == p.Fill; }))
        << "an object of " << p.Size << " bytes was overwritten";
  }
  for (const TPlaced& p : placed) pool::Release(p.Object, p.Size);
}

TEST(ObjectPool, ObjectsDoNotOverlapAndEveryChunkGoesBackWhenItsObjectsAreFreed) {
  if (!pool::Pooling()) GTEST_SKIP() << "the sanitizers take every object from the heap";
  const std::size_t before = pool::LiveChunks();
  std::vector<TPlaced> placed;
  // A thread that has placed objects and ended keeps no chunk of its own.
  std::thread([&] { placed = PlaceMany(20000); }).join();
  EXPECT_GT(pool::LiveChunks(), before + 50);
  std::shuffle(placed.begin(), placed.end(), std::mt19937(7));
  ExpectIntactAndRelease(placed); // freed here, on another thread than the one that placed them
  EXPECT_EQ(pool::LiveChunks(), before);
}

TEST(ObjectPool, AChunkStillBeingFilledOutlivesTheFreeingOfEverythingInIt) {
  if (!pool::Pooling()) GTEST_SKIP() << "the sanitizers take every object from the heap";
  const std::size_t before = pool::LiveChunks();
  std::thread([&] {
    void* first = pool::Allocate(64);
    std::thread([&] { pool::Release(first, 64); }).join();
    // The chunk is empty but this thread still fills it: the next object goes beside the
    // first and must still be there to write to.
    ExpectIntactAndRelease(PlaceMany(3));
    EXPECT_GE(pool::LiveChunks(), before + 1);
  }).join();
  EXPECT_EQ(pool::LiveChunks(), before);
}

// Every object of an experiment (nodes, commands of every kind, variables, references,
// expressions) is freed when it is destroyed: no chunk is kept by a leaked object.
TEST(ObjectPool, ReadingAndDestroyingAnExperimentGivesBackEveryChunk) {
  if (!pool::Pooling()) GTEST_SKIP() << "the sanitizers take every object from the heap";
  const auto dir = std::filesystem::temp_directory_path() / ("vork-pool-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(test::WriteEveryCommandExperiment(dir.string(), 5025));
  const std::size_t before = pool::LiveChunks();
  std::thread([&] {
    TLabHost host;
    TExperimentFiles files(host);
    for (const std::string& path : {std::string(VORK_EXAMPLES_DIR) + "/flow-demo.vke", (dir / "every-command.vke").string()}) {
      ASSERT_TRUE(files.ReadExperimentFile(path)) << path << ": " << ::testing::PrintToString(host.User.Texts());
      EXPECT_GT(pool::LiveChunks(), before) << path;
      if (host.HasDevices()) host.User.Answer(TAnswer::Yes); // clear the devices as well
      files.NewExperiment();
    }
  }).join();
  EXPECT_EQ(pool::LiveChunks(), before);
  std::filesystem::remove_all(dir);
}

} // namespace
} // namespace vork
