/*
 * Answers requests for the application's own origin from the asset table. own_address_path picks
 * the path out of such an address, resolve decodes it with percent_decode and tries it with
 * fallbacks, and content_type names the type from the extension or, failing that, the leading
 * bytes.
 */
#include "serve.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app_config.h"

namespace kernwell {

std::string percent_decode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits inside the text: "%41" gives "A", while a "%4" at the end or
    // "%zz" is copied byte by byte.
    int a = text[i] == '%' && i + 2 < text.size() ? hex(text[i + 1]) : -1;
    int b = a >= 0 ? hex(text[i + 2]) : -1;
    if (b < 0) {
      out.push_back(text[i]);
      continue;
    }
    out.push_back(static_cast<char>(a * 16 + b));
    i += 2;
  }
  return out;
}

std::optional<std::string_view> own_address_path(std::string_view url) {
  static const std::string own = std::string(config::kScheme) + "://" + config::kHost;
  if (url.substr(0, own.size()) != own) return std::nullopt;
  std::string_view rest = url.substr(own.size());
  if (!rest.empty() && rest[0] != '/' && rest[0] != '?' && rest[0] != '#') return std::nullopt;
  return rest.substr(0, rest.find_first_of("?#"));
}

namespace {

std::string lower_extension(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = last.rfind('.');
  // No dot, or only a leading one as in ".env", means no extension; "a/B.PNG" gives "png".
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string ext(last.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

bool starts(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string content_type(std::string_view path, std::string_view head) {
  struct Kind {
    const char* ext;
    const char* mime;
  };
  static constexpr std::array<Kind, 24> kinds{{
      {"html", "text/html; charset=utf-8"},   {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"}, {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},     {"json", "application/json"},
      {"webmanifest", "application/manifest+json"}, {"svg", "image/svg+xml"},
      {"png", "image/png"},                   {"webp", "image/webp"},
      {"jpg", "image/jpeg"},                  {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},                   {"ico", "image/x-icon"},
      {"woff2", "font/woff2"},                {"woff", "font/woff"},
      {"otf", "font/otf"},                    {"ttf", "font/ttf"},
      {"wasm", "application/wasm"},           {"txt", "text/plain; charset=utf-8"},
      {"xml", "application/xml"},             {"mp4", "video/mp4"},
      {"webm", "video/webm"},                 {"map", "application/json"},
  }};
  std::string ext = lower_extension(path);
  // The extension wins, so a ".txt" file holding markup is still served as plain text.
  for (const Kind& k : kinds)
    if (ext == k.ext) return k.mime;

  // The extension does not tell: look at the first bytes.
  if (starts(head, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (head.size() >= 12 && starts(head, "RIFF") && head.substr(8, 4) == "WEBP") return "image/webp";
  if (starts(head, "\xff\xd8\xff")) return "image/jpeg";
  if (starts(head, "GIF8")) return "image/gif";
  if (starts(head, "wOF2")) return "font/woff2";
  if (starts(head, "wOFF")) return "font/woff";
  if (starts(head, "OTTO")) return "font/otf";
  if (starts(head, std::string_view("\x00\x01\x00\x00", 4))) return "font/ttf";
  if (starts(head, std::string_view("\0asm", 4))) return "application/wasm";
  // Leading white space is skipped and at most 64 bytes lowered, so "  <!DOCTYPE HTML" is seen as
  // HTML.
  size_t i = 0;
  while (i < head.size() && std::strchr(" \t\r\n", head[i])) ++i;
  std::string lead(head.substr(i, 64));
  std::transform(lead.begin(), lead.end(), lead.begin(), [](unsigned char c) { return std::tolower(c); });
  if (starts(lead, "<!doctype html") || starts(lead, "<html")) return "text/html; charset=utf-8";
  // An XML prolog counts as SVG only when "<svg" appears somewhere in the head.
  if (starts(lead, "<svg") || (starts(lead, "<?xml") && head.find("<svg") != std::string_view::npos))
    return "image/svg+xml";
  if (starts(lead, "{") || starts(lead, "[")) return "application/json";
  return "application/octet-stream";
}

Resolved resolve(const AssetTable& table, std::string_view request_path) {
  Resolved r;
  std::string_view raw = request_path;
  if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
  // The address's own leading slash goes before decoding: an encoded slash
  // (%2F) is part of a name, never the separator that starts the path.
  if (!raw.empty() && raw.front() == '/') raw.remove_prefix(1);
  std::string path = percent_decode(raw);
  if (path.find('\0') != std::string::npos) return r;  // no file name holds NUL
  if (path.empty()) path = "index.html";

  auto hit = [&](const std::string& candidate) {
    if (auto a = table.find(candidate)) {
      r.status = Resolved::Status::found;
      r.asset = *a;
      r.path = candidate;
      return true;
    }
    return false;
  };
  // Only one trailing '/' goes, so "/docs/" tries "docs", "docs.html" and "docs/index.html" in
  // that order, and the first entry found wins.
  if (hit(path) || hit(path + ".html") || hit(path + "/index.html")) return r;
  std::string ext = lower_extension(path);
  // "/img/a.png" with no entry stays not found; "/about" or "/x.html" falls back to "index.html",
  // and stays not found if that is missing too.
  if (!ext.empty() && ext != "html") return r;  // a named file that is missing: not found
  hit("index.html");
  return r;
}

}  // namespace kernwell
