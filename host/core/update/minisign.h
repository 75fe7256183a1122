// minisign keys and signatures (Ed25519), checked with libsodium: the legacy
// form signs the file itself, the prehashed form its BLAKE2b-512 hash; the
// trusted comment carries a second, global signature.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kernwell::update {

struct PublicKey {
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED": over the BLAKE2b-512 hash; "Ed": over the bytes
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<uint8_t, 64> global_signature{};
};

/// A public key given as the key line, as the key file's text, or as the
/// Base64 text of the key file. Throws UpdateError.
PublicKey parse_public_key(std::string_view text);

/// A signature file's text, or the Base64 text of it. Throws UpdateError.
Signature parse_signature(std::string_view text);

/// The key id must be the key's and the trusted comment's global signature
/// must hold. Throws UpdateError.
void check_signature_envelope(const Signature& sig, const PublicKey& key);

/// The file's signature. `hash` is the BLAKE2b-512 hash of the bytes for the
/// prehashed form; `bytes` the whole file for the legacy form. Throws
/// UpdateError when it does not hold.
void check_file_signature(const Signature& sig, const PublicKey& key, std::span<const uint8_t> bytes,
                          const std::array<uint8_t, 64>* hash);

/// BLAKE2b-512 over a stream of chunks.
class FileHash {
 public:
  FileHash();
  ~FileHash();
  FileHash(const FileHash&) = delete;
  FileHash& operator=(const FileHash&) = delete;
  void update(const uint8_t* data, size_t size);
  std::array<uint8_t, 64> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// The trusted comment that binds a package to one release: the product, the
/// version and the target, separated by spaces ("kernwell 0.4.2 linux-x86_64").
struct Binding {
  std::string product, version, target;
};
/// Reads the binding from a trusted comment; throws UpdateError when the
/// comment is not one.
Binding parse_binding(std::string_view trusted_comment);

}  // namespace kernwell::update
