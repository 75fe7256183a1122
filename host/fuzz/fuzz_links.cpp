// Web links handed to the system's opener: parsed, normalised, and written
// out in a form with nothing a browser or a shell could read another way.
#include "fuzz.h"
#include "links.h"

using namespace kernwell;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool phone = data[0] & 1;
  std::string url(fuzz::text(data + 1, size - 1));
  ExternalLink link = normalize_external_link(url, phone);
  if (!link.ok) {
    check(link.text == "not a link" || link.text == "only web and mail links open outside kernwell", "a refusal says why");
    return 0;
  }
  const std::string& out = link.text;
  for (char c : out) {
    auto u = static_cast<unsigned char>(c);
    check(u > 0x20 && u < 0x7f, "no space, control or non-ASCII byte is handed on");
    check(c != '"' && c != '<' && c != '>', "no double quote or angle bracket is handed on");
  }
  bool web = out.rfind("https://", 0) == 0 || out.rfind("http://", 0) == 0;
  check(web || out.rfind("mailto:", 0) == 0 || (phone && out.rfind("tel:", 0) == 0), "only web, mail (and phone) links leave");
  if (web) {
    size_t host_start = out.find("://") + 3;
    size_t host_end = out.find_first_of("/?#", host_start);
    check(host_end != std::string::npos && out[host_end] == '/', "a web address has a path");
    check(host_end > host_start, "a web address has a host");
  }
  // What was handed on reads the same when handed on again.
  ExternalLink again = normalize_external_link(out, phone);
  check(again.ok, "a normalised link is a link");
  check(again.text == out, "normalising twice changes nothing");
  return 0;
}
