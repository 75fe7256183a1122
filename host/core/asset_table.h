// The read-only table of the site's files carried inside the executable.
//
// Layout of the packed blob (little-endian, built by the asset packer):
//   Header | u32 displacement[buckets] | Entry[slots] | string pool | data
// Every entry's bytes are Brotli-compressed. A lookup hashes the path once,
// picks a bucket, displaces into a slot and compares that slot's path: one
// hash and one comparison, with no start-up work and no copy of the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kernwell {

inline constexpr char kAssetMagic[4] = {'K', 'W', 'A', 'T'};
inline constexpr uint32_t kAssetVersion = 2;
inline constexpr uint32_t kNoEntry = 0;  // path_len 0 marks an empty slot

struct AssetHeader {
  char magic[4];
  uint32_t version;
  uint32_t count;
  uint32_t slots;
  uint32_t buckets;
  uint32_t reserved;
  uint64_t seed;
};

struct AssetEntry {
  uint32_t path_off, path_len;
  uint32_t data_off, data_len;
  uint32_t raw_len;
  uint32_t mime_off, mime_len;
  uint32_t pad;
};

static_assert(sizeof(AssetHeader) == 32);
static_assert(sizeof(AssetEntry) == 32);

/// The hash both the packer and the table use: seeded, eight bytes a step,
/// finished with a 64-bit mixer so every part of it is well spread.
uint64_t asset_hash(std::string_view key, uint64_t seed);

/// Bucket and slot of a key from its one hash. Both counts are powers of two.
inline uint32_t asset_bucket(uint64_t h, uint32_t buckets) { return static_cast<uint32_t>(h >> 40) & (buckets - 1); }
inline uint32_t asset_slot(uint64_t h, uint32_t displacement, uint32_t slots) {
  uint32_t lo = static_cast<uint32_t>(h);
  uint32_t hi = static_cast<uint32_t>(h >> 32) | 1u;
  return (lo + displacement * hi) & (slots - 1);
}

struct Asset {
  std::string_view path;
  std::string_view mime;
  const uint8_t* compressed = nullptr;
  size_t compressed_size = 0;
  size_t size = 0;  // decompressed size
};

class AssetTable {
 public:
  AssetTable() = default;
  /// Views a packed blob in place. Returns nullopt with `error` set when the
  /// blob is not a well-formed table.
  static std::optional<AssetTable> view(const uint8_t* data, size_t size, std::string* error = nullptr);

  std::optional<Asset> find(std::string_view path) const;
  /// Decompresses one entry. Fails (nullopt) only on a damaged entry.
  static std::optional<std::vector<uint8_t>> inflate(const Asset& asset);

  size_t size() const { return header_ ? header_->count : 0; }
  /// Every entry, in slot order (for tests and tools).
  std::vector<Asset> all() const;

 private:
  Asset at(const AssetEntry& e) const;
  const uint8_t* base_ = nullptr;
  size_t size_ = 0;
  const AssetHeader* header_ = nullptr;
  const uint32_t* displacement_ = nullptr;
  const AssetEntry* entries_ = nullptr;
};

/// Input to the packer: one staged file.
struct PackInput {
  std::string path;  // served path without the leading slash
  std::string mime;
  std::vector<uint8_t> compressed;
  uint32_t raw_len = 0;
};

/// Builds the blob: the perfect-hash index over the paths, then the entries.
/// Throws std::runtime_error when paths repeat.
std::vector<uint8_t> pack_assets(const std::vector<PackInput>& inputs);

/// Brotli at the given quality (11 for release tables).
std::vector<uint8_t> brotli_compress(const std::vector<uint8_t>& raw, int quality);

}  // namespace kernwell
