// Release versions: three numbers with dots, and nothing else.
#include "fuzz.h"
#include "version.h"

using namespace kernwell::update;
using kernwell::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = kernwell::fuzz::text(data, size);
  auto version = parse_version(text);
  if (!version) return 0;
  for (char c : text) check((c >= '0' && c <= '9') || c == '.', "a version is digits and dots");
  auto again = parse_version(version->text());
  check(again && *again == *version, "a version reads back from its text");
  // Comparison is number by number.
  Version next = *version;
  if (next.patch < UINT64_MAX) {
    ++next.patch;
    check(next > *version, "a later patch is newer");
  }
  return 0;
}
