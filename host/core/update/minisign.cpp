/*
 * Reads minisign public keys and signatures and checks update packages with libsodium's Ed25519.
 * parse_public_key and parse_signature cut the files into fixed-size fields;
 * check_signature_envelope verifies the global signature over the signature and trusted comment,
 * and check_file_signature verifies the package bytes or their 64-byte BLAKE2b hash, which
 * FileHash can build piece by piece. parse_binding splits a trusted comment into its three words.
 */
#include "minisign.h"

#include <sodium.h>

#include <cstring>
#include <vector>

#include "manifest.h"

namespace kernwell::update {

namespace {

void need_sodium() {
  // sodium_init returns 0 or 1 once ready, so every entry point may call it; only a negative
  // result fails.
  if (sodium_init() < 0) throw UpdateError("the signature library could not start");
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

std::optional<std::vector<uint8_t>> base64(std::string_view text) {
  // Four Base64 characters give at most three bytes, so the buffer fits any input; end must reach
  // the text's end, so trailing characters reject the text rather than being ignored.
  std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // CRLF endings lose their '\r', and a final newline adds no empty last line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

// A key file or signature file may arrive as its own text or Base64-wrapped.
std::string unwrap(std::string_view text, std::string_view expected_start) {
  text = trim(text);
  if (text.substr(0, expected_start.size()) == expected_start) return std::string(text);
  if (auto decoded = base64(text)) {
    std::string inner(decoded->begin(), decoded->end());
    if (std::string_view(inner).substr(0, expected_start.size()) == expected_start) return inner;
  }
  // When neither form starts as expected, the trimmed text goes back so the caller's format check
  // reports it.
  return std::string(text);
}

}  // namespace

PublicKey parse_public_key(std::string_view text) {
  std::string file = unwrap(text, "untrusted comment:");
  std::string_view line = trim(file);
  auto all = lines(line);
  // Either the two-line key file or its bare Base64 line is accepted.
  if (all.size() == 2 && all[0].substr(0, 18) == "untrusted comment:") line = trim(all[1]);
  else if (all.size() != 1) throw UpdateError("the public key is not a minisign public key");
  auto raw = base64(line);
  // 42 bytes: the algorithm pair "Ed", an 8-byte key id and the 32-byte key, copied out below.
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd')
    throw UpdateError("the public key is not a minisign Ed25519 public key");
  PublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

Signature parse_signature(std::string_view text) {
  std::string file = unwrap(text, "untrusted comment:");
  auto all = lines(trim(file));
  // Four lines: untrusted comment, signature, trusted comment, global signature.
  if (all.size() != 4 || all[0].substr(0, 18) != "untrusted comment:")
    throw UpdateError("the signature is not a minisign signature");
  constexpr std::string_view trusted = "trusted comment: ";
  if (all[2].substr(0, trusted.size()) != trusted) throw UpdateError("the signature has no trusted comment");
  auto sig = base64(trim(all[1]));
  // 74 bytes: two algorithm bytes, an 8-byte key id and the 64-byte signature.
  if (!sig || sig->size() != 74) throw UpdateError("the signature is not a minisign signature");
  Signature s;
  // "Ed" signs the file itself and "ED" its 64-byte hash.
  if ((*sig)[0] == 'E' && (*sig)[1] == 'd') s.prehashed = false;
  else if ((*sig)[0] == 'E' && (*sig)[1] == 'D') s.prehashed = true;
  else throw UpdateError("the signature's algorithm is not Ed25519");
  std::memcpy(s.key_id.data(), sig->data() + 2, 8);
  std::memcpy(s.signature.data(), sig->data() + 10, 64);
  s.trusted_comment = std::string(all[2].substr(trusted.size()));
  auto global = base64(trim(all[3]));
  if (!global || global->size() != 64) throw UpdateError("the signature's trusted comment is not signed");
  std::memcpy(s.global_signature.data(), global->data(), 64);
  return s;
}

void check_signature_envelope(const Signature& sig, const PublicKey& key) {
  need_sodium();
  if (sig.key_id != key.key_id) throw UpdateError("the package was signed with another key");
  // The global signature covers the 64 signature bytes followed by the trusted comment, so
  // changing the comment or pairing it with another signature fails here.
  std::vector<uint8_t> message(sig.signature.begin(), sig.signature.end());
  message.insert(message.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), message.data(), message.size(), key.key.data()) != 0)
    throw UpdateError("the signature's trusted comment does not verify");
}

void check_file_signature(const Signature& sig, const PublicKey& key, std::span<const uint8_t> bytes,
                          const std::array<uint8_t, 64>* hash) {
  need_sodium();
  std::array<uint8_t, 64> computed;
  const uint8_t* message = bytes.data();
  size_t size = bytes.size();
  if (sig.prehashed) {
    // A hash from FileHash spares reading the bytes here; without one it is computed from bytes,
    // and an unhashed signature ignores hash.
    if (!hash) {
      crypto_generichash(computed.data(), computed.size(), bytes.data(), bytes.size(), nullptr, 0);
      hash = &computed;
    }
    message = hash->data();
    size = hash->size();
  }
  if (crypto_sign_verify_detached(sig.signature.data(), message, size, key.key.data()) != 0)
    throw UpdateError("the package's signature does not verify");
}

struct FileHash::State {
  crypto_generichash_state state;
};

FileHash::FileHash() : state_(std::make_unique<State>()) {
  need_sodium();
  // Keyless, with a 64-byte output to match what check_file_signature expects for prehashed
  // signatures.
  crypto_generichash_init(&state_->state, nullptr, 0, 64);
}

FileHash::~FileHash() = default;

void FileHash::update(const uint8_t* data, size_t size) {
  crypto_generichash_update(&state_->state, data, size);
}

std::array<uint8_t, 64> FileHash::finish() {
  std::array<uint8_t, 64> out;
  crypto_generichash_final(&state_->state, out.data(), out.size());
  return out;
}

Binding parse_binding(std::string_view comment) {
  std::vector<std::string> words;
  std::string word;
  for (char c : comment) {
    // Runs of spaces or tabs make no empty words: "kernwell  0.4.2\tlinux" gives three.
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  if (words.size() != 3) throw UpdateError("the signature does not name the product, version and target");
  return Binding{words[0], words[1], words[2]};
}

}  // namespace kernwell::update
