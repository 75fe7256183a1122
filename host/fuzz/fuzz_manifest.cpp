// The update manifest the download endpoint serves.
#include "fuzz.h"
#include "manifest.h"

using namespace kernwell::update;
using kernwell::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One target serves every input; being static, it is built once and kept across the fuzzer's
  // runs.
  static const Target target{"linux", "x86_64", "bin"};
  Release release;
  try {
    release = parse_manifest(kernwell::fuzz::text(data, size), target);
  } catch (const UpdateError&) {
    return 0;  // refused with a message
  }
  // An accepted release must carry version text that parses, and to the same number the release
  // holds, so the two never disagree.
  auto version = parse_version(release.version);
  check(version && *version == release.number, "a release's version is a version");
  check(!release.url.empty() && !release.signature.empty(), "a release names its package and signature");
  return 0;
}
