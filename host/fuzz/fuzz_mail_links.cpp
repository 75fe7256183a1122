// Mail links: whatever follows "mailto:", no field that names a file to
// attach reaches the mail program, and nothing hides behind a fragment.
#include <cctype>

#include "fuzz.h"
#include "links.h"
#include "serve.h"

using namespace kernwell;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string url = "mailto:" + std::string(fuzz::text(data, size));
  ExternalLink link = normalize_external_link(url);
  if (!link.ok) return 0;
  const std::string& out = link.text;
  check(out.rfind("mailto:", 0) == 0, "a mail link stays one");
  check(out.find('#') == std::string::npos, "a mail link has no fragment");
  size_t query = out.find('?');
  if (query == std::string::npos) return 0;
  std::string_view fields = std::string_view(out).substr(query + 1);
  while (true) {
    size_t amp = fields.find('&');
    std::string_view field = fields.substr(0, amp);
    // The field's name as a mail program may read it: decoded, without
    // controls or white space, in lower case.
    std::string plain;
    for (char c : percent_decode(field.substr(0, field.find('='))))
      if (static_cast<unsigned char>(c) > 0x20 && c != 0x7f) plain.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    check(plain != "attach" && plain != "attachment", "no field attaches a file");
    if (amp == std::string_view::npos) break;
    fields = fields.substr(amp + 1);
  }
  return 0;
}
