#include "commands.h"

#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app_config.h"
#include "serve.h"

namespace kernwell {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Decodes UTF-8 into scalar values; nullopt on any malformed sequence.
std::optional<std::u32string> utf8_decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) return std::nullopt;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1f) : extra == 2 ? (c & 0x0f) : (c & 0x07);
    for (int k = 1; k <= extra; ++k) {
      unsigned char n = s[i + k];
      if ((n >> 6) != 2) return std::nullopt;
      cp = (cp << 6) | (n & 0x3f);
    }
    static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return std::nullopt;
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::string utf8_encode(const std::u32string& s) {
  std::string out;
  for (char32_t cp : s) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
      out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    }
  }
  return out;
}

bool is_space(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0x0b || c == 0x0c || c == 0x85 || c == 0xa0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
         c == 0x3000 || c == 0xfeff;
}

// Marks that reorder the text around them: a name shown as "exe.png" may be
// an ".exe".
bool is_bidi_control(char32_t c) {
  return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

void trim_space(std::u32string& s) {
  while (!s.empty() && is_space(s.front())) s.erase(s.begin());
  while (!s.empty() && is_space(s.back())) s.pop_back();
}

}  // namespace

std::string CommandCall::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

void Abandonment::on_abandon(std::function<void()> hook) {
  if (happened()) return hook();
  hooks_.push_back(std::move(hook));
}

void Abandonment::abandon() {
  if (flag_.exchange(true, std::memory_order_acq_rel)) return;
  auto hooks = std::move(hooks_);
  hooks_.clear();
  for (auto& hook : hooks) hook();
}

std::optional<Body> CommandTable::takes(const std::string& name) const {
  auto it = handlers_.find(name);
  if (it == handlers_.end()) return std::nullopt;
  return it->second.takes;
}

void CommandTable::dispatch(CommandCall call, Reply reply) const {
  auto it = handlers_.find(call.name);
  if (it == handlers_.end()) return reply(CommandResult::error("unknown command " + call.name));
  it->second.handler(std::move(call), std::move(reply));
}

std::optional<std::string> refuse_body(const std::string& name, Body takes, std::optional<uint64_t> length) {
  if (!length) return "the command's body could not be read";
  if (*length == 0) return std::nullopt;
  switch (takes) {
    case Body::none:
      return name + " takes no arguments";
    case Body::json:
      if (*length > kJsonBodyLimit) return name + "'s arguments are too long";
      return std::nullopt;
    case Body::bytes:
      if (*length > kFileBodyLimit) return "that file is too large: kernwell saves files of up to 1 GiB";
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<uint64_t> parse_body_length(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

ChannelKey ChannelKey::random() {
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
  }
  std::string text;
  char hex[3];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    text += hex;
  }
  return ChannelKey(text);
}

bool ChannelKey::admits(std::string_view presented) const {
  if (text_.empty() || presented.size() != text_.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < text_.size(); ++i) diff |= static_cast<unsigned char>(text_[i] ^ presented[i]);
  return diff == 0;
}

bool is_own_sender(const std::optional<std::string>& origin, const std::optional<std::string>& referer,
                   std::string_view own_origin) {
  if (origin && *origin != own_origin) return false;
  if (!referer) return false;
  std::string base = std::string(own_origin) + "/";
  return starts_with(*referer, base);
}

std::string clean_file_name(const std::optional<std::string>& header) {
  std::u32string name;
  if (header) {
    bool printable = std::all_of(header->begin(), header->end(), [](char c) {
      auto u = static_cast<unsigned char>(c);
      return u == '\t' || (u >= 0x20 && u <= 0x7e);
    });
    // Percent escapes only: a "+" stays a "+"; a stray "%" stays as it is.
    if (printable)
      if (auto text = utf8_decode(percent_decode(*header))) name = *text;
  }
  // Only what follows the last "/" or "\".
  size_t cut = name.find_last_of(U"/\\");
  if (cut != std::u32string::npos) name = name.substr(cut + 1);
  std::u32string kept;
  for (char32_t c : name) {
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || is_bidi_control(c)) continue;
    if (std::u32string_view(U"\"*:<>?|").find(c) != std::u32string_view::npos) continue;
    kept.push_back(c);
  }
  trim_space(kept);
  while (!kept.empty() && kept.front() == U'.') kept.erase(kept.begin());
  while (!kept.empty() && kept.back() == U'.') kept.pop_back();
  trim_space(kept);
  if (kept.empty()) return "kernwell";
  if (kept.size() > 120) kept.resize(120);
  // Within 255 bytes of UTF-8, the most a file system allows in one name.
  while (utf8_encode(kept).size() > 255) kept.pop_back();
  // Cutting may leave white space or a dot at the end again.
  while (!kept.empty() && (is_space(kept.back()) || kept.back() == U'.')) kept.pop_back();
  if (kept.empty()) return "kernwell";
  std::string result = utf8_encode(kept);
#ifdef _WIN32
  if (is_reserved_device_name(result)) result = "_" + result;
#endif
  return result;
}

bool is_reserved_device_name(const std::string& name) {
  std::string stem = lower(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
  return stem.size() == 4 && (stem.rfind("com", 0) == 0 || stem.rfind("lpt", 0) == 0) && stem[3] >= '1' && stem[3] <= '9';
}

std::optional<std::string> file_extension(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= name.size()) return std::nullopt;
  return name.substr(dot + 1);
}

std::optional<std::string> url_scheme(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return std::nullopt;
  for (size_t i = 1; i < colon; ++i) {
    unsigned char c = url[i];
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return lower(url.substr(0, colon));
}

bool is_own_address(std::string_view url) {
  return url_scheme(url) == config::kScheme && own_address_path(url).has_value();
}

Navigation navigation_policy(std::string_view url) {
  auto scheme = url_scheme(url);
  if (!scheme) return Navigation::cancel;
  std::string rest = lower(url.substr(scheme->size() + 1));
  if (*scheme == "about") return rest == "blank" || rest == "srcdoc" ? Navigation::allow : Navigation::cancel;
  if (*scheme == "data") return Navigation::allow;
  // The own origin exactly as written, no other host, port or case; a blob
  // address counts only when its inner origin is that one.
  if (*scheme == "blob") return own_address_path(url.substr(scheme->size() + 1)) ? Navigation::allow : Navigation::cancel;
  if (*scheme == config::kScheme) return own_address_path(url) ? Navigation::allow : Navigation::cancel;
  if (*scheme == "http" || *scheme == "https" || *scheme == "mailto") return Navigation::open_outside;
  return Navigation::cancel;
}

Navigation decide_navigation(std::string_view url, bool top_page, bool user_gesture) {
  Navigation policy = navigation_policy(url);
  // The window's own page is only ever one of the application's pages: an
  // empty page, a data: page or a blob (an SVG opened there would run with
  // all of the application's storage) may show in a frame, never in its place.
  if (top_page && policy == Navigation::allow && !is_own_address(url)) return Navigation::cancel;
  if (policy == Navigation::open_outside && !(top_page && user_gesture)) return Navigation::cancel;
  return policy;
}

}  // namespace kernwell
