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

Intake admit_command(const CommandTable& table, const ChannelKey& key, std::string_view own_origin,
                     const std::string& name, const std::map<std::string, std::string>& headers) {
  auto header = [&](const char* h) -> std::optional<std::string> {
    auto it = headers.find(h);
    return it == headers.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  if (!is_own_sender(header("origin"), header("referer"), own_origin))
    return {"kernwell takes commands only from its own pages"};
  // Only the channel's own requests are read: a body a page script builds
  // itself may be of a kind the engine crashes on when asked for it (see the
  // README's notes on WebKitGTK), so anything else is refused unread.
  if (!key.admits(header(kChannelKeyHeader).value_or(""))) return {"kernwell takes commands only through its own channel"};
  std::optional<Body> takes = table.takes(name);
  if (!takes) return {"unknown command " + name};
  std::optional<uint64_t> length = parse_body_length(header(kBodyLengthHeader).value_or(""));
  auto id = header(kBodyIdHeader);
  std::optional<uint64_t> offset = parse_body_length(header(kPieceOffsetHeader).value_or(""));
  std::optional<uint64_t> total = parse_body_length(header(kBodyTotalHeader).value_or(""));
  if (!id) {
    if (headers.count(kPieceOffsetHeader) || headers.count(kBodyTotalHeader)) return {"the command's body could not be read"};
    // Bytes come only in pieces; a command that takes them gets no other body.
    if (*takes == Body::bytes && length && *length > 0) return {name + " takes the file's bytes"};
    if (auto refused = refuse_body(name, *takes, length)) return {*refused};
    return {std::nullopt, *length};
  }
  // A body in pieces: the whole body's length is what is bounded.
  if (auto refused = refuse_body(name, *takes, total)) return {*refused};
  if (*takes != Body::bytes) {
    // Bytes of nothing are no arguments; arguments are never bytes.
    if (*total == 0 && length == uint64_t{0} && offset == uint64_t{0}) return {std::nullopt, 0};
    return {"the command's body could not be read"};
  }
  const bool named = id->size() == 32 && id->find_first_not_of("0123456789abcdef") == std::string::npos;
  if (!named || !length || !offset || *length > kPieceLimit || *offset > *total || *length > *total - *offset ||
      (*length == 0 && *offset == 0 && *total != 0))
    return {"the command's body could not be read"};
  return {std::nullopt, *length, Piece{*id, *offset, *total}};
}

bool is_own_sender(const std::optional<std::string>& origin, const std::optional<std::string>& referer,
                   std::string_view own_origin) {
  if (origin && *origin != own_origin) return false;
  if (!referer) return false;
  std::string base = std::string(own_origin) + "/";
  return starts_with(*referer, base);
}

namespace {

constexpr size_t kNameCharacters = 120;

size_t utf8_length(const std::u32string& s) {
  size_t n = 0;
  for (char32_t c : s) n += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  return n;
}

// White space and dots at either end, trimmed until none is left: a name
// never begins with a dot (hidden) nor ends with one.
// Code points that show nothing (Unicode's Default_Ignorable_Code_Point, as
// DerivedCoreProperties lists them): zero-width spaces and joiners, word
// joiners, fillers, variation selectors, tags, and the marks that reorder the
// text around them (a name shown as "exe.png" may be an ".exe"). Two names
// that look alike must be alike.
bool is_default_ignorable(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x00ad, 0x00ad}, {0x034f, 0x034f}, {0x061c, 0x061c}, {0x115f, 0x1160}, {0x17b4, 0x17b5},
      {0x180b, 0x180f}, {0x200b, 0x200f}, {0x202a, 0x202e}, {0x2060, 0x206f}, {0x3164, 0x3164},
      {0xfe00, 0xfe0f}, {0xfeff, 0xfeff}, {0xffa0, 0xffa0}, {0xfff0, 0xfff8}, {0x1bca0, 0x1bca3},
      {0x1d173, 0x1d17a}, {0xe0000, 0xe0fff},
  };
  for (auto [first, last] : kRanges)
    if (c >= first && c <= last) return true;
  return false;
}

void trim_name(std::u32string& s) {
  auto loose = [](char32_t c) { return is_space(c) || c == U'.'; };
  while (!s.empty() && loose(s.front())) s.erase(s.begin());
  while (!s.empty() && loose(s.back())) s.pop_back();
}

// The extension a shortened name keeps: its last one or two dotted parts,
// each of one to ten characters without white space ("otf", "tar.gz",
// "strokes.json"); empty when it has none.
std::u32string extension_of(const std::u32string& name) {
  size_t start = name.size();
  for (int parts = 0; parts < 2; ++parts) {
    size_t dot = name.rfind(U'.', start == 0 ? 0 : start - 1);
    if (dot == std::u32string::npos || dot == 0 || start - dot - 1 == 0 || start - dot - 1 > 10) break;
    bool plain = std::none_of(name.begin() + static_cast<std::ptrdiff_t>(dot) + 1, name.begin() + static_cast<std::ptrdiff_t>(start),
                              [](char32_t c) { return is_space(c) || c == U'.'; });
    if (!plain) break;
    start = dot;
  }
  return name.substr(start);
}

// FNV-1a over the name's bytes: the same name gives the same mark anywhere.
std::u32string name_mark(const std::string& bytes) {
  uint32_t h = 2166136261u;
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  static constexpr char32_t kHex[] = U"0123456789abcdef";
  std::u32string mark = U"-";
  for (int shift = 28; shift >= 0; shift -= 4) mark.push_back(kHex[(h >> shift) & 15]);
  return mark;
}

std::u32string fit(const std::u32string& name, size_t max_bytes) {
  if (name.size() <= kNameCharacters && utf8_length(name) <= max_bytes) return name;
  std::u32string ext = extension_of(name);
  std::u32string mark = name_mark(utf8_encode(name));
  std::u32string tail = mark + ext;
  // A limit too small for the extension and the mark keeps what fits of the name.
  if (utf8_length(tail) + 1 > max_bytes || tail.size() + 1 > kNameCharacters) tail = mark;
  if (utf8_length(tail) + 1 > max_bytes) tail.clear();
  std::u32string stem = name.substr(0, name.size() - (tail.size() > mark.size() ? ext.size() : 0));
  size_t room_chars = kNameCharacters - tail.size();
  size_t room_bytes = max_bytes - utf8_length(tail);
  if (stem.size() > room_chars) stem.resize(room_chars);
  while (!stem.empty() && utf8_length(stem) > room_bytes) stem.pop_back();
  // Cutting may leave white space or a dot at the end again.
  while (!stem.empty() && (is_space(stem.back()) || stem.back() == U'.')) stem.pop_back();
  // Nothing of the name fits beside its extension and mark: as much of the
  // stand-in name as the room holds (the tail left at least one byte).
  if (stem.empty()) stem = std::u32string(U"kernwell").substr(0, std::min(room_chars, room_bytes));
  return stem + tail;
}

}  // namespace

std::string clean_file_name(const std::optional<std::string>& header, size_t max_bytes) {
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
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || is_default_ignorable(c)) continue;
    if (std::u32string_view(U"\"*:<>?|").find(c) != std::u32string_view::npos) continue;
    kept.push_back(c);
  }
  trim_name(kept);
  if (kept.empty()) return "kernwell";
  std::string result = utf8_encode(fit(kept, max_bytes));
#ifdef _WIN32
  if (is_reserved_device_name(result)) result = "_" + result;
#endif
  return result;
}

std::string fit_file_name(const std::string& name, size_t max_bytes) {
  auto text = utf8_decode(name);
  if (!text) return name.size() <= max_bytes ? name : name.substr(0, max_bytes);
  return utf8_encode(fit(*text, max_bytes));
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
