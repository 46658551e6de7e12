// The yardstick of a headless run as a whole process: the rules of the frame loop's passes and
// nothing else (the enemy's step with its checked arithmetic and map lookups, its position and
// frame), in a loop of their own over the level of a directory.
//   vantle_bare_rules DIR PASSES
// prints the enemy's cell after the last pass, so that no pass can be left out.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "enemy/TileMap.h"
#include "playfield/EnemyPass.h"
#include "playfield/Level.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vantle_bare_rules DIR PASSES\n");
    return 2;
  }
  try {
    Level level = ReadLevel(argv[1]);
    const long long passes = std::atoll(argv[2]);
    int64_t sum = 0;
    for (long long pass = 0; pass < passes; ++pass) sum += EnemyPass(level.Enemy, level.Map).Frame;
    std::printf("column %d, row %d (%lld)\n", level.Enemy.Cell.X, level.Enemy.Cell.Y,
                static_cast<long long>(sum));
    return 0;
  } catch (const std::exception& fault) {
    std::fprintf(stderr, "vantle_bare_rules: %s\n", fault.what());
    return 1;
  }
}
