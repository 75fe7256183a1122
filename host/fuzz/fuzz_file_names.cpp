// The name a page's "x-filename" header saves under.
#include <algorithm>

#include "commands.h"
#include "fuzz.h"

using namespace kernwell;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the folder's limit: 255 and 143 (an encrypted home) and smaller ones.
  static constexpr size_t kLimits[] = {255, 143, 100, 64, 32, 24};
  size_t limit = kLimits[data[0] % 6];
  std::string header(fuzz::text(data + 1, size - 1));
  std::string name = clean_file_name(header, limit);

  check(!name.empty(), "a name is never empty");
  check(fuzz::valid_utf8(name), "a name is UTF-8");
  check(name.size() <= limit, "a name fits the folder");
  size_t characters = static_cast<size_t>(std::count_if(name.begin(), name.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
  check(characters <= 120, "a name has at most 120 characters");
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    check(u >= 0x20 && u != 0x7f, "no control character");
    check(std::string_view("/\\\"*:<>?|").find(c) == std::string_view::npos, "no folder part or reserved character");
  }
  check(name.front() != '.' && name.back() != '.', "a name never begins or ends with a dot");
  check(name.front() != ' ' && name.back() != ' ', "a name never begins or ends with a space");
  // Invisible characters: the zero-width ones, the joiners, the fillers, the bidi marks.
  for (std::string_view hidden : {"\xE2\x80\x8B", "\xE2\x80\x8D", "\xE2\x80\xAE", "\xE2\x81\xA0", "\xE3\x85\xA4", "\xEF\xBB\xBF", "\xC2\xAD"})
    check(name.find(hidden) == std::string::npos, "no character that shows nothing");
  check(fit_file_name(name, limit) == name, "a cleaned name fits as it is");
  check(clean_file_name(header, limit) == name, "the same header gives the same name");
  return 0;
}
