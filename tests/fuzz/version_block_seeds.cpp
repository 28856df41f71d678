// Writes the version-information block of each program given into FOLDER, one file each, as
// the seeds of the block fuzzer: version_block_seeds FOLDER PROGRAM...
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pe/byte_source.h"
#include "platform/pe/pe_version_resource.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: version_block_seeds FOLDER PROGRAM...\n");
    return 2;
  }
  int written = 0;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    tessaly::platform::pe::MemoryByteSource source(image.data(), image.size());
    const std::vector<std::uint8_t> block = tessaly::platform::pe::ReadVersionResource(source);
    if (block.empty()) continue;
    const std::string name = std::string(argv[i]);
    const std::string seed =
        std::string(argv[1]) + "/" + name.substr(name.find_last_of("/\\") + 1) + ".block";
    std::ofstream out(seed, std::ios::binary);
    out.write(reinterpret_cast<const char*>(block.data()),
              static_cast<std::streamsize>(block.size()));
    if (!out) {
      std::fprintf(stderr, "version_block_seeds: cannot write %s\n", seed.c_str());
      return 1;
    }
    ++written;
  }
  std::printf("version_block_seeds: %d blocks\n", written);
  return written > 0 ? 0 : 1;
}
