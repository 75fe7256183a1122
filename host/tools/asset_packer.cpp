// Packs a staged site folder into the asset table blob the host links in.
//
//   asset_packer <staged folder> <output blob> [--cache <folder>] [--quality N]
//
// Every file is compressed with Brotli (quality 11 by default). Compressed
// files are kept in the cache folder under the hash of their contents, so a
// rebuild only compresses what changed. The blob is rewritten only when its
// bytes change, so an unchanged site does not relink the host.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "../core/asset_table.h"
#include "../core/serve.h"

namespace fs = std::filesystem;
using kernwell::PackInput;

namespace {

// Throws when the file can't be opened, unlike the test helpers, so a missing input stops the run.
std::vector<uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("couldn't read " + p.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes a sibling ".tmp" file and then renames it over the target, so a reader sees either the
// old file or the complete new one.
void write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
  fs::path temp = p;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The check runs before the stream closes; the scope then closes the file before the rename.
    if (!out) throw std::runtime_error("couldn't write " + temp.string());
  }
  fs::rename(temp, p);
}

std::string hex64(uint64_t v) {
  // 16 zero-padded hex digits plus the terminating NUL.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: asset_packer <staged folder> <output blob> [--cache <folder>] [--quality N]\n";
    return 2;
  }
  fs::path root = argv[1], output = argv[2], cache;
  int quality = 11;
  // Options are read as flag-value pairs; a flag with no value after it is ignored, and unknown
  // flags are skipped along with their value.
  for (int i = 3; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--cache") cache = argv[i + 1];
    else if (flag == "--quality") quality = std::stoi(argv[i + 1]);
  }
  try {
    if (!fs::is_directory(root)) throw std::runtime_error("no staged site at " + root.string() + " (build the site first)");
    if (!cache.empty()) fs::create_directories(cache);
    std::vector<fs::path> files;
    for (auto& entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file()) files.push_back(entry.path());
    // Sorting fixes the entry order regardless of directory iteration, so identical input yields
    // identical blob bytes and the unchanged check can match.
    std::sort(files.begin(), files.end());

    auto started = std::chrono::steady_clock::now();
    std::vector<PackInput> inputs;
    size_t raw_total = 0, packed_total = 0, compressed_now = 0;
    for (const fs::path& file : files) {
      std::vector<uint8_t> raw = read_file(file);
      PackInput in;
      // The stored path is relative to the staged folder and uses forward slashes on every
      // platform.
      in.path = fs::relative(file, root).generic_string();
      // Up to the first 512 bytes are passed as the content head for type detection.
      std::string_view head(reinterpret_cast<const char*>(raw.data()), std::min<size_t>(raw.size(), 512));
      in.mime = kernwell::content_type(in.path, head);
      in.raw_len = static_cast<uint32_t>(raw.size());
      std::string_view all(reinterpret_cast<const char*>(raw.data()), raw.size());
      // The cache name joins the content hash, the raw size and the quality, for example "<16 hex
      // digits>-1234-q11.br", so a change in any of these never reuses an older entry.
      fs::path cached = cache.empty() ? fs::path() : cache / (hex64(kernwell::asset_hash(all, 0x6b776174)) + "-" +
                                                             std::to_string(raw.size()) + "-q" + std::to_string(quality) + ".br");
      if (!cached.empty() && fs::exists(cached)) {
        in.compressed = read_file(cached);
      } else {
        in.compressed = kernwell::brotli_compress(raw, quality);
        ++compressed_now;
        if (!cached.empty()) write_file(cached, in.compressed);
      }
      raw_total += raw.size();
      packed_total += in.compressed.size();
      inputs.push_back(std::move(in));
    }
    std::vector<uint8_t> blob = kernwell::pack_assets(inputs);
    // The size is compared first, so the existing blob is read in full only when the sizes match.
    bool same = fs::exists(output) && fs::file_size(output) == blob.size() && read_file(output) == blob;
    if (!same) {
      fs::create_directories(output.parent_path());
      write_file(output, blob);
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    std::cout << "asset table: " << inputs.size() << " files, " << raw_total << " bytes -> " << packed_total
              << " bytes stored (" << compressed_now << " compressed now, " << ms << " ms)"
              << (same ? ", unchanged" : "") << "\n";
  } catch (const std::exception& e) {
    // Failures return 1, which keeps them apart from the usage error's 2.
    std::cerr << "asset_packer: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
