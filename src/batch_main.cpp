// velk-batch: the batch runner, for reproducible analyses, pipelines and tests.
#include <iostream>

#include "app/batch/batch.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return velk::BatchMain(args, std::cin, std::cout, std::cerr);
}
