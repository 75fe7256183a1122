// Checking a 200 MB release package's minisign signature: the updater's
// streaming check (read in pieces, BLAKE2b-512, Ed25519) against the minisign
// program verifying the same file in the same run. Prints the ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "update/minisign.h"
#include "update/posix_files.h"
#include "update/updater.h"
#include "update_test_support.h"

namespace fs = std::filesystem;
using namespace kernwell::update;

namespace {

// Built once on first use: a 200 MiB package in a fresh temporary directory, a passwordless
// minisign key pair and the package's signature, with the key and signature also read as text for
// the updater.
struct Fixture {
  fs::path dir, package, signature, pub, sec;
  std::string signature_text, public_text;
  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "kernwell-bench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    package = dir / "kernwell-9.0.0";
    signature = dir / "kernwell-9.0.0.minisig";
    pub = dir / "release.pub";
    sec = dir / "release.key";
    std::vector<char> chunk(1 << 20);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::ofstream out(package, std::ios::binary);
    for (int i = 0; i < 200; ++i) {
      // Each 1 MiB piece differs in its first byte, so the 200 pieces are not identical.
      chunk[0] = static_cast<char>(i);
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    out.close();
    // -W leaves the secret key without a password so signing runs unattended; -f overwrites any
    // key already there.
    update_test::run({MINISIGN_PROGRAM, "-G", "-f", "-W", "-p", pub.string(), "-s", sec.string()});
    update_test::run({MINISIGN_PROGRAM, "-S", "-s", sec.string(), "-m", package.string(), "-x", signature.string(), "-t",
         "kernwell 9.0.0 linux-x86_64"});
    signature_text = update_test::read_text(signature);
    public_text = update_test::read_text(pub);
  }
  // The directory and all in it are removed when the static fixture is destroyed at exit.
  ~Fixture() { fs::remove_all(dir); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Reads a file in the pieces a download arrives in.
class FileFetcher : public Fetcher {
 public:
  // Sends a 200 status and the file's size first, then 256 KiB reads until read returns zero or an
  // error.
  void get(const std::string& path, const Receiver& r) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    r.head(200, static_cast<uint64_t>(fs::file_size(path)));
    std::vector<uint8_t> buffer(256 * 1024);
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) r.body(buffer.data(), static_cast<size_t>(n));
    ::close(fd);
  }
};

void UpdaterVerify(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    // Key and signature are parsed inside the loop, so parsing is timed along with the check.
    PublicKey key = parse_public_key(f.public_text);
    Signature sig = parse_signature(f.signature_text);
    check_signature_envelope(sig, key);
    FileHash hash;
    // The head callback ignores status and size; only the body feeds the hash, which
    // check_file_signature then takes as the digest.
    FileFetcher().get(f.package.string(), {[](int, std::optional<uint64_t>) {},
                                           [&](const uint8_t* d, size_t n) { hash.update(d, n); }});
    auto digest = hash.finish();
    check_file_signature(sig, key, {}, &digest);
  }
}
// Real time because MinisignVerify's work runs in a child process whose CPU time this process does
// not count; both use it so their ratio compares like with like.
BENCHMARK(UpdaterVerify)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void MinisignVerify(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    // A minisign refusal marks the run as an error instead of timing a failed check.
    if (!update_test::run({MINISIGN_PROGRAM, "-V", "-q", "-p", f.pub.string(), "-m", f.package.string(), "-x",
                       f.signature.string()}))
      state.SkipWithError("minisign -V refused the package");
  }
}
BENCHMARK(MinisignVerify)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The whole download path: pieces into a private temporary file while hashed,
// then checked (for reference; it also writes the 200 MB).
void UpdaterDownloadToTempFile(benchmark::State& state) {
  Fixture& f = fixture();
  UpdaterConfig config;
  config.endpoint = "https://example.invalid/downloads/latest.json";
  config.public_key = f.public_text;
  config.target = Target{"linux", "x86_64", "bin"};
  config.current_version = "0.4.1";
  Release release;
  release.version = "9.0.0";
  release.number = Version{9, 0, 0};
  release.url = "https://example.invalid/package";
  release.signature = f.signature_text;
  for (auto _ : state) {
    // The fetcher reads the local file whatever address it is given.
    struct Local : Fetcher {
      FileFetcher inner;
      std::string path;
      void get(const std::string&, const Receiver& r) override { inner.get(path, r); }
    } local;
    local.path = f.package.string();
    // The sink factory puts each temporary file in the fixture's directory, so anything left there
    // is removed with it.
    Updater u(config, local, [&]() -> std::unique_ptr<PackageSink> { return std::make_unique<TempFileSink>(f.dir); });
    benchmark::DoNotOptimize(u.download(release));
  }
}
// Three iterations, as each one writes the whole 200 MiB to disk.
BENCHMARK(UpdaterDownloadToTempFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    // Keyed by function name, in milliseconds since all three benchmarks use that unit.
    for (const Run& r : runs) ms[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratios (lower is better; 1.00 is the peer):\n");
  if (reporter.ms.count("UpdaterVerify") && reporter.ms.count("MinisignVerify"))
    std::printf("%-26s / %-26s = %.2f\n", "UpdaterVerify", "MinisignVerify",
                reporter.ms["UpdaterVerify"] / reporter.ms["MinisignVerify"]);
  // Also divided by the minisign time, giving the cost of the whole download path against a bare
  // verify.
  if (reporter.ms.count("UpdaterDownloadToTempFile") && reporter.ms.count("MinisignVerify"))
    std::printf("%-26s / %-26s = %.2f\n", "UpdaterDownloadToTempFile", "MinisignVerify",
                reporter.ms["UpdaterDownloadToTempFile"] / reporter.ms["MinisignVerify"]);
  benchmark::Shutdown();
}
