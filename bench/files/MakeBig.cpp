// vork-make-big BLOCKS GROUPS OUTPUT.vke: writes an experiment of BLOCKS x GROUPS x 20
// commands (BigExperiment.h), for timing the command-line runner and the desktop program.

#include "BigExperiment.h"

#include "PrintHost.h"

#include "files/ExperimentFiles.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vork;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vork-make-big BLOCKS GROUPS OUTPUT.vke\n");
    return 2;
  }
  const int blocks = std::atoi(argv[1]);
  const int groups = std::atoi(argv[2]);
  if (blocks < 1 || groups < 1) {
    std::fprintf(stderr, "vork-make-big: BLOCKS and GROUPS must be positive\n");
    return 2;
  }
  TPrintHost host;
  TExperimentFiles files(host);
  BuildBigExperiment(files.Experiment(), blocks, groups);
  if (!files.SaveExperimentFile(argv[3])) return 1;
  std::printf("Wrote %s: %d commands\n", argv[3], blocks * groups * kBigGroupCommands);
  return 0;
}
