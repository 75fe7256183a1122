/*
 * Builds and reads a blob of Brotli-compressed files indexed by a hash-and-displace perfect hash.
 * pack_assets rejects empty or repeated paths and asks place for a layout, trying growing slot
 * counts and sixteen seeds at each. It then writes the index, the paths and MIME types, and the
 * data. AssetTable::view checks the blob once and keeps pointers into the caller's bytes, so the
 * blob must outlive the table and every Asset taken from it. find and place must share asset_hash
 * and the stored seed, or lookups land on the wrong slot.
 */
#include "asset_table.h"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <unordered_set>

namespace kernwell {

uint64_t asset_hash(std::string_view key, uint64_t seed) {
  // Two independent lanes of sixteen bytes a step, then the tail, then a
  // 64-bit finaliser: short paths hash in a handful of multiplications.
  constexpr uint64_t m1 = 0xff51afd7ed558ccdull, m2 = 0xc4ceb9fe1a85ec53ull;
  const char* p = key.data();
  size_t n = key.size();
  // Folding the length into a keeps apart keys that differ only by trailing zero bytes, since the
  // short tail pads with zeros: "a" and "a\0" give equal tails but lengths 1 and 2.
  uint64_t a = seed ^ (n * 0x9e3779b97f4a7c15ull), b = seed + m2;
  for (; n >= 16; p += 16, n -= 16) {
    uint64_t w0, w1;
    std::memcpy(&w0, p, 8);
    std::memcpy(&w1, p + 8, 8);
    a = (a ^ w0) * m1;
    b = (b ^ w1) * m2;
  }
  if (n >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    a = (a ^ w) * m1;
    p += 8;
    n -= 8;
  }
  if (n) {
    // The last bytes: one overlapping load when the key is long enough.
    uint64_t tail = 0;
    // For a 20-byte key, the loop takes bytes 0 to 15, n is then 4, and this load rereads bytes 12
    // to 19; a 5-byte key takes the byte loop instead.
    if (key.size() >= 8) {
      std::memcpy(&tail, key.data() + key.size() - 8, 8);
    } else {
      for (size_t i = 0; i < n; ++i) tail |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
    b = (b ^ tail) * m2;
  }
  // Rotating b keeps equal lanes from cancelling to zero; the shifts and multiply then spread high
  // bits into the low half that asset_slot reads.
  uint64_t h = a ^ ((b << 31) | (b >> 33));
  h ^= h >> 32;
  h *= m1;
  h ^= h >> 29;
  return h;
}

std::optional<AssetTable> AssetTable::view(const uint8_t* data, size_t size, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<AssetTable> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!data || size < sizeof(AssetHeader)) return fail("the asset table is empty");
  auto* header = reinterpret_cast<const AssetHeader*>(data);
  if (std::memcmp(header->magic, kAssetMagic, 4) != 0) return fail("the asset table has no signature");
  if (header->version != kAssetVersion) return fail("the asset table is of another version");
  // Both counts must be powers of two because asset_bucket and asset_slot reduce with a mask of
  // count minus one.
  auto pow2 = [](uint32_t v) { return v != 0 && (v & (v - 1)) == 0; };
  if (!pow2(header->slots) || !pow2(header->buckets) || header->count > header->slots) return fail("the asset table's index is damaged");
  // Taken in size_t so the products cannot wrap in 32 bits before the bound check.
  size_t index_end = sizeof(AssetHeader) + size_t{header->buckets} * 4 + size_t{header->slots} * sizeof(AssetEntry);
  if (index_end > size) return fail("the asset table is cut short");
  AssetTable t;
  t.base_ = data;
  t.size_ = size;
  t.header_ = header;
  t.displacement_ = reinterpret_cast<const uint32_t*>(data + sizeof(AssetHeader));
  t.entries_ = reinterpret_cast<const AssetEntry*>(data + sizeof(AssetHeader) + size_t{header->buckets} * 4);
  for (uint32_t i = 0; i < header->slots; ++i) {
    const AssetEntry& e = t.entries_[i];
    if (e.path_len == kNoEntry) continue;
    // Sums are taken in size_t so an offset near 4 GiB plus a length cannot wrap round and pass.
    if (size_t{e.path_off} + e.path_len > size || size_t{e.data_off} + e.data_len > size ||
        size_t{e.mime_off} + e.mime_len > size)
      return fail("an entry of the asset table points outside it");
  }
  return t;
}

Asset AssetTable::at(const AssetEntry& e) const {
  Asset a;
  a.path = {reinterpret_cast<const char*>(base_ + e.path_off), e.path_len};
  a.mime = {reinterpret_cast<const char*>(base_ + e.mime_off), e.mime_len};
  a.compressed = base_ + e.data_off;
  a.compressed_size = e.data_len;
  a.size = e.raw_len;
  return a;
}

std::optional<Asset> AssetTable::find(std::string_view path) const {
  // An empty path is refused here because empty slots have path_len 0, and a zero-byte memcmp
  // would match one.
  if (!header_ || path.empty()) return std::nullopt;
  uint64_t h = asset_hash(path, header_->seed);
  uint32_t bucket = asset_bucket(h, header_->buckets);
  // Only one slot is checked: a path not in the table still lands somewhere, and the length and
  // byte comparison below rejects it.
  const AssetEntry& e = entries_[asset_slot(h, displacement_[bucket], header_->slots)];
  if (e.path_len != path.size() || std::memcmp(base_ + e.path_off, path.data(), path.size()) != 0) return std::nullopt;
  return at(e);
}

std::vector<Asset> AssetTable::all() const {
  std::vector<Asset> out;
  if (!header_) return out;
  for (uint32_t i = 0; i < header_->slots; ++i)
    if (entries_[i].path_len != kNoEntry) out.push_back(at(entries_[i]));
  return out;
}

std::optional<std::vector<uint8_t>> AssetTable::inflate(const Asset& asset) {
  std::vector<uint8_t> out(asset.size);
  size_t out_size = out.size();
  // A capacity of zero succeeds only for a stream that yields nothing; scratch stands in because
  // an empty vector may have no data pointer.
  if (asset.size == 0) {
    // An empty file still carries a (tiny) Brotli stream; accept it as is.
    uint8_t scratch[1];
    size_t n = 0;
    if (BrotliDecoderDecompress(asset.compressed_size, asset.compressed, &n, scratch) != BROTLI_DECODER_RESULT_SUCCESS)
      return std::nullopt;
    return out;
  }
  // A stream longer than size fails for lack of room, and a shorter one is caught by out_size, so
  // only an exact match is returned.
  if (BrotliDecoderDecompress(asset.compressed_size, asset.compressed, &out_size, out.data()) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      out_size != asset.size)
    return std::nullopt;
  return out;
}

std::vector<uint8_t> brotli_compress(const std::vector<uint8_t>& raw, int quality) {
  std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(raw.size()) + 16);
  size_t out_size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(), raw.data(), &out_size,
                             out.data()))
    throw std::runtime_error("brotli could not compress a file");
  out.resize(out_size);
  return out;
}

namespace {

struct Placement {
  uint64_t seed;
  uint32_t slots, buckets;
  std::vector<uint32_t> displacement;
  std::vector<uint32_t> slot_of;  // per input
};

// Hash and displace: buckets are placed largest first; each bucket searches for
// a displacement that sends all its keys to free, distinct slots.
std::optional<Placement> place(const std::vector<PackInput>& inputs, uint64_t seed, uint32_t slots) {
  uint32_t n = static_cast<uint32_t>(inputs.size());
  // About four keys per bucket: 799 paths give 199, rounded up to 256 buckets.
  Placement p{seed, slots, std::bit_ceil(std::max<uint32_t>(1, n / 4)), {}, std::vector<uint32_t>(n)};
  p.displacement.assign(p.buckets, 0);
  std::vector<uint64_t> hash(n);
  std::vector<std::vector<uint32_t>> bucket(p.buckets);
  for (uint32_t i = 0; i < n; ++i) {
    hash[i] = asset_hash(inputs[i].path, seed);
    bucket[asset_bucket(hash[i], p.buckets)].push_back(i);
  }
  std::vector<uint32_t> order(p.buckets);
  std::iota(order.begin(), order.end(), 0);
  // Largest buckets are placed first, while most slots are free; stable_sort keeps ties in bucket
  // order, so a seed always yields the same layout.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return bucket[a].size() > bucket[b].size(); });
  std::vector<bool> used(slots, false);
  std::vector<uint32_t> trial;
  for (uint32_t b : order) {
    if (bucket[b].empty()) break;
    bool placed = false;
    // asset_slot's step is odd, so as d runs through slots values, a key visits every slot once; a
    // bucket that finds no d fails the whole seed.
    for (uint32_t d = 0; d < (1u << 20) && !placed; ++d) {
      trial.clear();
      bool ok = true;
      for (uint32_t i : bucket[b]) {
        uint32_t s = asset_slot(hash[i], d, slots);
        // trial catches two keys of this bucket sharing a slot, and used catches slots taken by
        // earlier buckets; nothing is marked until all of the bucket fits.
        if (used[s] || std::find(trial.begin(), trial.end(), s) != trial.end()) {
          ok = false;
          break;
        }
        trial.push_back(s);
      }
      if (!ok) continue;
      for (size_t k = 0; k < trial.size(); ++k) {
        used[trial[k]] = true;
        p.slot_of[bucket[b][k]] = trial[k];
      }
      p.displacement[b] = d;
      placed = true;
    }
    if (!placed) return std::nullopt;
  }
  return p;
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); }

}  // namespace

std::vector<uint8_t> pack_assets(const std::vector<PackInput>& inputs) {
  std::unordered_set<std::string> seen;
  for (auto& in : inputs) {
    if (in.path.empty()) throw std::runtime_error("an asset has an empty path");
    if (!seen.insert(in.path).second) throw std::runtime_error("the asset path " + in.path + " appears twice");
  }
  uint32_t n = static_cast<uint32_t>(inputs.size());
  std::optional<Placement> placement;
  // For 799 paths, slots start at 898 rounded up to 1024, and double after sixteen failed seeds;
  // an empty input gives one slot and one bucket.
  for (uint32_t slots = std::bit_ceil(std::max<uint32_t>(1, n + n / 8)); !placement; slots *= 2)
    for (uint64_t seed = 1; seed <= 16 && !placement; ++seed) placement = place(inputs, seed * 0x9e3779b97f4a7c15ull, slots);

  const Placement& p = *placement;
  size_t index_end = sizeof(AssetHeader) + size_t{p.buckets} * 4 + size_t{p.slots} * sizeof(AssetEntry);
  // Zero-filled so empty slots read as kNoEntry; the entries are copied in last, once every offset
  // is known.
  std::vector<uint8_t> out(index_end, 0);
  AssetHeader header{};
  std::memcpy(header.magic, kAssetMagic, 4);
  header.version = kAssetVersion;
  header.count = n;
  header.slots = p.slots;
  header.buckets = p.buckets;
  header.seed = p.seed;
  std::memcpy(out.data(), &header, sizeof header);
  for (uint32_t b = 0; b < p.buckets; ++b) put32(out, sizeof(AssetHeader) + b * 4, p.displacement[b]);

  auto append = [&](const void* bytes, size_t len, size_t align) {
    while (out.size() % align) out.push_back(0);
    size_t at = out.size();
    if (at + len > UINT32_MAX) throw std::runtime_error("the asset table is larger than 4 GiB");
    auto* b = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), b, b + len);
    return static_cast<uint32_t>(at);
  };
  std::vector<AssetEntry> entries(p.slots, AssetEntry{});
  for (uint32_t i = 0; i < n; ++i) {
    AssetEntry& e = entries[p.slot_of[i]];
    // All paths and MIME types are appended before any data, so the string pool precedes the
    // 8-byte-aligned data.
    e.path_off = append(inputs[i].path.data(), inputs[i].path.size(), 1);
    e.path_len = static_cast<uint32_t>(inputs[i].path.size());
    e.mime_off = append(inputs[i].mime.data(), inputs[i].mime.size(), 1);
    e.mime_len = static_cast<uint32_t>(inputs[i].mime.size());
  }
  for (uint32_t i = 0; i < n; ++i) {
    AssetEntry& e = entries[p.slot_of[i]];
    e.data_off = append(inputs[i].compressed.data(), inputs[i].compressed.size(), 8);
    e.data_len = static_cast<uint32_t>(inputs[i].compressed.size());
    e.raw_len = inputs[i].raw_len;
  }
  std::memcpy(out.data() + sizeof(AssetHeader) + size_t{p.buckets} * 4, entries.data(), entries.size() * sizeof(AssetEntry));
  return out;
}

}  // namespace kernwell
