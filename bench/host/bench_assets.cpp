// Asset table lookups against std::unordered_map over the same paths, and
// serving a large file against a bare Brotli decode of the same bytes (the
// floor). Prints each pair's ratio at the end.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "asset_table.h"
#include "serve.h"

using namespace kernwell;

namespace {

// Built once and shared by all four benchmarks: 798 small entries plus one 2 MB script in a packed
// table, and the same 798 paths in an unordered_map.
struct Fixture {
  std::vector<std::string> paths;
  std::vector<uint8_t> blob;
  AssetTable table;
  std::unordered_map<std::string, size_t> map;
  std::vector<uint8_t> big_compressed;
  size_t big_size = 0;

  Fixture() {
    // A fixed seed gives the same paths and script on every run, so results compare across runs.
    std::mt19937 rng(42);
    const char* kinds[] = {".webp", ".webp", ".webp", ".webp", ".js", ".css", ".html", ".woff2"};
    std::vector<PackInput> inputs;
    for (int i = 0; i < 798; ++i) {
      char hash[11];
      std::snprintf(hash, sizeof hash, "%010x", static_cast<unsigned>(rng()));
      // Paths 0 to 34 sit at the top, 35 to 60 under app/ and the rest under assets/, each with a
      // ten-digit hex part and an extension picked by i % 8, half of them .webp.
      std::string path = (i < 35 ? std::string() : i < 61 ? std::string("app/") : std::string("assets/")) + "file-" +
                         std::to_string(i) + "." + hash + kinds[i % 8];
      paths.push_back(path);
      // The small entries share one tiny compressed body, since only the lookups read them.
      PackInput in{path, "x", brotli_compress({'a', 'b'}, 1), 2};
      inputs.push_back(in);
      map.emplace(path, i);
    }
    // A large script: repetitive like real bundles, 2 MB.
    std::string js;
    while (js.size() < 2'000'000) js += "function f" + std::to_string(rng() % 5000) + "(a,b){return a*b+" + std::to_string(rng() % 977) + ";}\n";
    std::vector<uint8_t> raw(js.begin(), js.end());
    big_size = raw.size();
    big_compressed = brotli_compress(raw, 11);
    inputs.push_back({"assets/engine.30bb12a67d.js", "text/javascript", big_compressed, static_cast<uint32_t>(big_size)});
    blob = pack_assets(inputs);
    // The table points into blob, a sibling member, so copying the fixture would leave the copy's
    // table pointing into the old blob.
    table = *AssetTable::view(blob.data(), blob.size());
  }
};

Fixture& fx() {
  static Fixture f;
  return f;
}

void TableLookup(benchmark::State& state) {
  auto& f = fx();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.table.find(f.paths[i]));
    // Both lookups walk the paths in the same order, so each sees the same key sequence.
    i = (i + 1) % f.paths.size();
  }
}
BENCHMARK(TableLookup);

void UnorderedMapLookup(benchmark::State& state) {
  auto& f = fx();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.map.find(f.paths[i]));
    i = (i + 1) % f.paths.size();
  }
}
BENCHMARK(UnorderedMapLookup);

void ServeLargeFile(benchmark::State& state) {
  auto& f = fx();
  for (auto _ : state) {
    // Times finding the script and inflating it into a fresh vector; BareBrotliDecode does only
    // the decode, into a buffer of the known size.
    Resolved r = resolve(f.table, "/assets/engine.30bb12a67d.js");
    auto bytes = AssetTable::inflate(r.asset);
    benchmark::DoNotOptimize(bytes->data());
  }
}
BENCHMARK(ServeLargeFile)->Unit(benchmark::kMillisecond);

void BareBrotliDecode(benchmark::State& state) {
  auto& f = fx();
  for (auto _ : state) {
    std::vector<uint8_t> out(f.big_size);
    size_t n = out.size();
    BrotliDecoderDecompress(f.big_compressed.size(), f.big_compressed.data(), &n, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BareBrotliDecode)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    // Times are kept in nanoseconds: millisecond runs are scaled by 1e6, so ratios between the two
    // units come out right.
    for (const Run& r : runs) ns[r.benchmark_name()] = r.GetAdjustedCPUTime() * (r.time_unit == benchmark::kMillisecond ? 1e6 : 1);
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* a, const char* b) {
    // A ratio is printed only when both benchmarks ran, since a filter may leave one out.
    if (reporter.ns.count(a) && reporter.ns.count(b))
      std::printf("%-20s / %-20s = %.2f\n", a, b, reporter.ns[a] / reporter.ns[b]);
  };
  std::printf("\nratios (lower is better; 1.00 is the peer or the floor):\n");
  ratio("TableLookup", "UnorderedMapLookup");
  ratio("ServeLargeFile", "BareBrotliDecode");
  benchmark::Shutdown();
}
