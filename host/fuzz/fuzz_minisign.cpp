// minisign keys, signatures and the trusted comment that binds a package to
// a release: damaged text is refused, never read past its end.
#include <sodium.h>

#include "fuzz.h"
#include "minisign.h"
#include "manifest.h"

using namespace kernwell::update;
using kernwell::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = sodium_init() >= 0;
  check(ready, "libsodium starts");
  std::string_view text = kernwell::fuzz::text(data, size);
  try {
    PublicKey key = parse_public_key(text);
    (void)key;
  } catch (const UpdateError&) {
  }
  Signature sig;
  try {
    sig = parse_signature(text);
  } catch (const UpdateError&) {
    return 0;
  }
  // A signature read from arbitrary text never holds for a key it was not made with.
  PublicKey key;
  key.key_id = sig.key_id;
  key.key.fill(0x2a);
  bool held = true;
  try {
    check_signature_envelope(sig, key);
  } catch (const UpdateError&) {
    held = false;
  }
  check(!held, "a made-up signature does not hold");
  std::array<uint8_t, 64> hash{};
  try {
    check_file_signature(sig, key, std::span<const uint8_t>(data, size), sig.prehashed ? &hash : nullptr);
    check(false, "a made-up file signature does not hold");
  } catch (const UpdateError&) {
  }
  try {
    Binding binding = parse_binding(sig.trusted_comment);
    check(!binding.product.empty() && !binding.version.empty() && !binding.target.empty(), "a binding names all three");
  } catch (const UpdateError&) {
  }
  return 0;
}
