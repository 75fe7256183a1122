/*
 * Reads the JSON update manifest into a Release, throwing UpdateError with a readable message at
 * the first field that is missing or of the wrong kind; text_field reads each string and
 * is_https_url gates the package address before the release is returned.
 */
#include "manifest.h"

#include <nlohmann/json.hpp>

namespace kernwell::update {

namespace {

std::string text_field(const nlohmann::json& object, const char* key, bool required) {
  auto it = object.find(key);
  // A JSON null counts as absent, so an optional null field reads as empty text.
  if (it == object.end() || it->is_null()) {
    if (required) throw UpdateError(std::string("the manifest has no ") + key);
    return {};
  }
  if (!it->is_string()) throw UpdateError(std::string("the manifest's ") + key + " is not text");
  return it->get<std::string>();
}

}  // namespace

bool is_https_url(std::string_view url) {
  constexpr std::string_view prefix = "https://";
  if (url.size() <= prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))) != prefix[i]) return false;
  char first = url[prefix.size()];
  if (first == '/' || first == '?' || first == '#') return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

Release parse_manifest(std::string_view text, const Target& target) {
  // Parsing without exceptions yields a discarded value on bad text, reported as an UpdateError
  // rather than a library exception.
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw UpdateError("the manifest is not a JSON object");
  Release r;
  r.version = text_field(doc, "version", true);
  auto number = parse_version(r.version);
  if (!number) throw UpdateError("the manifest's version \"" + r.version + "\" is not three numbers");
  r.number = *number;
  r.notes = text_field(doc, "notes", false);
  r.pub_date = text_field(doc, "pub_date", false);

  auto platforms = doc.find("platforms");
  if (platforms != doc.end() && !platforms->is_null()) {
    if (!platforms->is_object()) throw UpdateError("the manifest's platforms is not an object");
    const nlohmann::json* entry = nullptr;
    // The kind-qualified name is tried first, so when both entries exist the more specific one
    // wins.
    for (const std::string& key : {target.name_with_kind(), target.name()}) {
      auto it = platforms->find(key);
      if (it != platforms->end()) {
        entry = &*it;
        break;
      }
    }
    if (!entry) throw UpdateError("the manifest has no package for " + target.name());
    if (!entry->is_object()) throw UpdateError("the manifest's entry for " + target.name() + " is not an object");
    r.url = text_field(*entry, "url", true);
    r.signature = text_field(*entry, "signature", true);
  } else {
    r.url = text_field(doc, "url", true);
    r.signature = text_field(doc, "signature", true);
  }
  if (!is_https_url(r.url)) throw UpdateError("the package's address is not an https address");
  // An empty string passes text_field, so it is refused here.
  if (r.signature.empty()) throw UpdateError("the manifest's signature is empty");
  return r;
}

}  // namespace kernwell::update
