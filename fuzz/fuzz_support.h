// What the fuzz targets share: a scratch directory for inputs that are
// files, made once per process and entered, so the file readers see a door
// directory of their own.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

inline void EnterScratchDirectory() {
  static bool entered = false;
  if (entered) return;
  static char pattern[] = "/tmp/fw_fuzz_XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) abort();
  entered = true;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
  });
}

// The input as the file `name` in the scratch directory.
inline void PutFile(const char* name, std::string_view bytes) {
  EnterScratchDirectory();
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) abort();
  std::fclose(file);
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// A fault a target found: abort, so libFuzzer and the corpus replay both
// report the input.
inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  abort();
}

}  // namespace fuzz
