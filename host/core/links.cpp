/*
 * Turns a link a page asks to open into the normalised text given to the system's opener, and
 * meters such openings. normalize_external_link trims the text and splits off the scheme, then
 * hands http and https to normalize_web, which builds the result from web_host, resolve_dots and
 * encode, and mailto (tel only when allowed) to normalize_opaque. LinkRateLimiter and
 * UserActivation each keep their own state and take the caller's steady-clock time.
 */
#include "links.h"

#include <idn2.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "serve.h"

namespace kernwell {

namespace {

constexpr const char* kNotALink = "not a link";
constexpr const char* kNotWebOrMail = "only web and mail links open outside kernwell";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// True when two hex digits follow position i; whether s[i] is '%' is tested by the caller.
bool is_escape(std::string_view s, size_t i) {
  return i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Percent-encodes controls, space, non-ASCII bytes, a "%" that starts no
// escape, and the extra characters given; escapes already there stay.
std::string encode(std::string_view s, std::string_view extra) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    // Bytes at or below 0x20, and 0x7f and above (every byte of UTF-8 text), are escaped; a "%"
    // before two hex digits stays, so "%41" is kept while "100%" becomes "100%25".
    bool escape = c <= 0x20 || c >= 0x7f || (c == '%' && !is_escape(s, i)) || extra.find(static_cast<char>(c)) != std::string_view::npos;
    if (!escape) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    out.push_back('%');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out;
}

// The host of a web address, lower case and ASCII; nullopt when it is empty
// or holds a character no host may hold.
std::optional<std::string> web_host(std::string_view raw) {
  // Escapes are decoded first, so an encoded '/' or '@' is still caught by the checks below.
  std::string host = percent_decode(raw);
  if (host.empty()) return std::nullopt;
  // A control character (NUL above all, which would end the host early when
  // it is converted) is in no host.
  if (std::any_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    return std::nullopt;
  if (host.front() == '[') {
    if (host.back() != ']' || host.size() < 4) return std::nullopt;
    for (size_t i = 1; i + 1 < host.size(); ++i)
      if (!std::isxdigit(static_cast<unsigned char>(host[i])) && host[i] != ':' && host[i] != '.') return std::nullopt;
    return lower(host);
  }
  bool ascii = std::all_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    host = lower(host);
  } else {
    char* converted = nullptr;
    // Non-ASCII hosts go through libidn2 with non-transitional rules on NFC-normalised input,
    // giving their "xn--" form; any conversion error rejects the host.
    if (idn2_to_ascii_8z(host.c_str(), &converted, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT) != IDN2_OK) return std::nullopt;
    host = converted;
    idn2_free(converted);
  }
  // Checked again after conversion, so whatever the converter returns is held to the same
  // characters.
  static constexpr std::string_view kForbidden = " #%/:<>?@[\\]^|\"`{}";
  for (char c : host) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f || kForbidden.find(c) != std::string_view::npos) return std::nullopt;
  }
  return host;
}

// A path with "." and ".." parts resolved (also when written "%2e"), always
// beginning with "/".
std::string resolve_dots(std::string_view path) {
  std::vector<std::string> parts;
  // The leading '/' is skipped so it yields no empty first part; later empty parts are kept, so
  // "/a/" stays "/a/".
  size_t start = path.empty() || path[0] != '/' ? 0 : 1;
  bool ends_in_dir = false;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    std::string part(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    std::string plain = lower(part);
    // Only the last part decides the trailing '/': "/a/b/.." keeps {a} and gives "/a/", and ".."
    // at the root is dropped, so "/../x" gives "/x".
    ends_in_dir = false;
    if (plain == "." || plain == "%2e") {
      ends_in_dir = true;
    } else if (plain == ".." || plain == ".%2e" || plain == "%2e." || plain == "%2e%2e") {
      if (!parts.empty()) parts.pop_back();
      ends_in_dir = true;
    } else {
      parts.push_back(part);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  if (out.empty() || ends_in_dir) out += "/";
  return out;
}

ExternalLink normalize_web(const std::string& scheme, std::string_view rest) {
  // As browsers do: any number of slashes (either way) before the host.
  size_t i = 0;
  while (i < rest.size() && (rest[i] == '/' || rest[i] == '\\')) ++i;
  rest = rest.substr(i);
  size_t end = rest.find_first_of("/\\?#");
  std::string_view authority = rest.substr(0, end);
  std::string_view tail = end == std::string_view::npos ? std::string_view() : rest.substr(end);

  std::string userinfo;
  // The last '@' ends the userinfo, so in "a@b@host" the user is "a@b" with its '@' sent as %40;
  // name and password are encoded apart so the ':' between them survives.
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
    static constexpr std::string_view kUserinfo = "\"#<>?`{}/:;=@[\\]^|";
    std::string_view info = authority.substr(0, at);
    size_t colon = info.find(':');
    userinfo = encode(info.substr(0, colon), kUserinfo);
    if (colon != std::string_view::npos) userinfo += ":" + encode(info.substr(colon + 1), kUserinfo);
    authority = authority.substr(at + 1);
  }
  std::string_view host_text = authority, port_text;
  size_t colon = authority.rfind(':');
  // A ':' is the port separator only when no ']' follows it: "[::1]:8080" has a port, "[::1]" has
  // none.
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    host_text = authority.substr(0, colon);
    port_text = authority.substr(colon + 1);
  }
  auto host = web_host(host_text);
  if (!host) return {false, kNotALink};
  std::string port;
  if (!port_text.empty()) {
    // Five digits at most keeps stoul from throwing; the number is rewritten without leading
    // zeros, so ":0443" on https is dropped as the default.
    if (port_text.size() > 5 || !std::all_of(port_text.begin(), port_text.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return {false, kNotALink};
    unsigned long number = std::stoul(std::string(port_text));
    if (number > 65535) return {false, kNotALink};
    bool is_default = (scheme == "http" && number == 80) || (scheme == "https" && number == 443);
    if (!is_default) port = ":" + std::to_string(number);
  }

  size_t query_at = tail.find('?'), fragment_at = tail.find('#');
  // A '?' after the first '#' belongs to the fragment.
  if (query_at != std::string_view::npos && fragment_at != std::string_view::npos && query_at > fragment_at) query_at = std::string_view::npos;
  std::string_view path = tail.substr(0, std::min(query_at, fragment_at));
  std::string slashed(path);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  std::string out = scheme + "://" + (userinfo.empty() ? "" : userinfo + "@") + *host + port +
                    resolve_dots(encode(slashed, "\"<>`{}"));
  if (query_at != std::string_view::npos)
    out += "?" + encode(tail.substr(query_at + 1, fragment_at == std::string_view::npos ? std::string_view::npos : fragment_at - query_at - 1), "\"<>'");
  if (fragment_at != std::string_view::npos) out += "#" + encode(tail.substr(fragment_at + 1), "\"<>`");
  return {true, out};
}

// A mail or phone address has no fragment: a "#" is part of its text and is
// sent as "%23", so no field can hide behind one. Mail links lose their
// "attach" and "attachment" fields (also written with escapes, controls or
// white space in the name), which some mail programs read as a file to attach.
ExternalLink normalize_opaque(const std::string& scheme, std::string_view rest) {
  size_t query_at = rest.find('?');
  std::string out = scheme + ":" + encode(rest.substr(0, query_at), "\"<>`#");
  if (query_at != std::string_view::npos) {
    std::string kept;
    std::string_view query = rest.substr(query_at + 1);
    while (true) {
      size_t amp = query.find('&');
      std::string_view field = query.substr(0, amp);
      std::string name;
      // The name is decoded, stripped of spaces and controls and lowered before comparing, so
      // "At%74ach", "%20attach" and "ATTACHMENT" are all dropped.
      for (char c : percent_decode(field.substr(0, field.find('='))))
        if (static_cast<unsigned char>(c) > 0x20 && c != 0x7f) name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
      // Empty fields go too: "a&&b" keeps "a&b", and a query left with nothing loses its '?'.
      if (!field.empty() && name != "attach" && name != "attachment")
        kept += (kept.empty() ? "" : "&") + encode(field, "\"<>`#");
      if (amp == std::string_view::npos) break;
      query = query.substr(amp + 1);
    }
    if (!kept.empty()) out += "?" + kept;
  }
  return {true, out};
}

bool is_scheme_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

}  // namespace

ExternalLink normalize_external_link(std::string_view url, bool phone) {
  // As browsers do: no controls or spaces at either end, no tabs or line
  // breaks anywhere.
  while (!url.empty() && static_cast<unsigned char>(url.front()) <= 0x20) url.remove_prefix(1);
  while (!url.empty() && static_cast<unsigned char>(url.back()) <= 0x20) url.remove_suffix(1);
  std::string text;
  for (char c : url)
    if (c != '\t' && c != '\n' && c != '\r') text.push_back(c);

  size_t colon = text.find(':');
  // The scheme runs to the first ':', starts with a letter and holds only letters, digits, '+',
  // '-' and '.': "1http:x" and ":x" are not links.
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])) ||
      !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), is_scheme_char))
    return {false, kNotALink};
  std::string scheme = lower(std::string_view(text).substr(0, colon));
  std::string_view rest = std::string_view(text).substr(colon + 1);
  if (scheme == "http" || scheme == "https") return normalize_web(scheme, rest);
  if (scheme == "mailto" || (phone && scheme == "tel")) return normalize_opaque(scheme, rest);
  return {false, kNotWebOrMail};
}

bool LinkRateLimiter::admit(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= std::chrono::seconds(1)) recent_.pop_front();
  if (recent_.size() >= kLinksPerSecond) return false;
  recent_.push_back(now);
  return true;
}

bool UserActivation::consume(Clock::time_point now) {
  // Refused with no input held, with now before it, or more than kActivationWindow after it;
  // exactly five seconds after still counts, and success clears the input.
  if (!last_ || now < *last_ || now - *last_ > kActivationWindow) return false;
  last_.reset();
  return true;
}

}  // namespace kernwell
