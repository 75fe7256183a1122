// Serving a path of the own origin from the asset table, and viewing a table
// whose bytes are damaged: never a read outside the table, never a file that
// is not in it.
#include <cstring>
#include <set>

#include "asset_table.h"
#include "fuzz.h"
#include "serve.h"

using namespace kernwell;
using fuzz::check;

namespace {

struct Site {
  std::vector<uint8_t> blob;
  AssetTable table;
  std::set<std::string, std::less<>> paths;
  Site() {
    std::vector<PackInput> inputs;
    for (const char* p : {"index.html", "app/index.html", "app/shell.html", "studio.html", "assets/a b.js",
                          "assets/logo.svg", "version.json", "docs/index.html", "caf\xC3\xA9.html"}) {
      PackInput in;
      in.path = p;
      in.mime = content_type(p, "");
      std::vector<uint8_t> raw(p, p + std::strlen(p));
      in.raw_len = static_cast<uint32_t>(raw.size());
      in.compressed = brotli_compress(raw, 1);
      inputs.push_back(in);
      paths.insert(p);
    }
    blob = pack_assets(inputs);
    table = *AssetTable::view(blob.data(), blob.size());
  }
};

void serve_path(std::string_view request) {
  static const Site site;
  Resolved found = resolve(site.table, request);
  if (found.status != Resolved::Status::found) return;
  check(site.paths.count(found.path) == 1, "only a file of the table answers");
  check(found.asset.path == found.path, "the answer is the file it names");
  auto bytes = AssetTable::inflate(found.asset);
  check(bytes && std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()) == found.path,
        "a served file is its own bytes");
  // The same path in an address of the own origin (which ends it at a query
  // or a fragment) resolves the same way.
  if (request.find_first_of("?#") != std::string_view::npos) return;
  std::string address = "kernwell://localhost" + std::string(request.empty() || request[0] != '/' ? "/" : "") + std::string(request);
  auto path = own_address_path(address);
  check(path.has_value(), "an address of the own origin has a path");
  check(resolve(site.table, *path).path == found.path, "an own address serves like its path");
}

void view_blob(const uint8_t* data, size_t size) {
  // A copy of exactly the given size: any read past it is caught.
  std::vector<uint8_t> copy(data, data + size);
  auto table = AssetTable::view(copy.data(), copy.size());
  if (!table) return;
  for (const Asset& asset : table->all()) {
    check(asset.compressed >= copy.data() && asset.compressed + asset.compressed_size <= copy.data() + copy.size(),
          "an entry's bytes lie inside the table");
    // A damaged index may lose an entry, never answer another path.
    if (auto again = table->find(asset.path)) check(again->path == asset.path, "a lookup answers only its own path");
    // The table is the build's own output, so an entry's announced size is
    // believed (and allocated): only modest ones are inflated here.
    if (asset.size <= (1u << 20))
      if (auto bytes = AssetTable::inflate(asset)) check(bytes->size() == asset.size, "an entry inflates to its size");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) view_blob(data + 1, size - 1);
  else serve_path(fuzz::text(data + 1, size - 1));
  return 0;
}
