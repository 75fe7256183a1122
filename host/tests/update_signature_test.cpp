/*
 * Tests the parsing and checks of minisign keys, signatures and trusted-comment bindings, against
 * signatures made by the minisign program (MinisignKey) and by the libsodium test signer
 * (SodiumKey). The local verify helper runs the checks in one order: parse the key, parse the
 * signature, check the envelope against the key, then check the file signature, optionally with a
 * digest streamed through FileHash. The tests cover both signature forms, raw and base64 text, and
 * refusal of changed bytes, other or forged keys, edited comments and malformed input.
 */
#include <gtest/gtest.h>

#include "update/manifest.h"
#include "update/minisign.h"
#include "update_test_support.h"

using namespace kernwell::update;
using namespace update_test;

namespace {

// Runs the fetched package bytes through parse_public_key, parse_signature,
// check_signature_envelope and check_file_signature, in that order, so any one of them can make
// the call throw UpdateError.
void verify(const std::string& signature_text, const std::string& key_text, const std::vector<uint8_t>& bytes,
            bool streamed_hash) {
  PublicKey key = parse_public_key(key_text);
  Signature sig = parse_signature(signature_text);
  check_signature_envelope(sig, key);
  std::array<uint8_t, 64> digest;
  if (streamed_hash) {
    // Feeds 7 bytes at a time, as a download arrives in pieces; a 5000-byte input goes in as 714
    // pieces of 7 and one last piece of 2.
    FileHash hash;
    // In uneven pieces, as a download arrives.
    for (size_t at = 0; at < bytes.size(); at += 7) hash.update(bytes.data() + at, std::min<size_t>(7, bytes.size() - at));
    digest = hash.finish();
  }
  // Only the prehashed form gets the streamed digest; the legacy form, or an unstreamed run,
  // passes nullptr and leaves the check to use the bytes themselves.
  check_file_signature(sig, key, bytes, streamed_hash && sig.prehashed ? &digest : nullptr);
}

}  // namespace

TEST(UpdateSignature, AcceptsWhatMinisignSignsInBothForms) {
  TempDir dir;
  MinisignKey key(dir.path, "release");
  std::vector<uint8_t> bytes = bytes_of("the new kernwell executable\n");
  // The trailing zero byte makes the package binary rather than plain text.
  bytes.push_back(0);
  write_bytes(dir.path / "package", bytes);
  for (bool legacy : {false, true}) {
    std::string sig = key.sign(dir.path / "package", "kernwell 0.5.0 linux-x86_64", legacy);
    Signature parsed = parse_signature(sig);
    EXPECT_EQ(parsed.prehashed, !legacy);
    EXPECT_EQ(parsed.trusted_comment, "kernwell 0.5.0 linux-x86_64");
    for (bool streamed : {false, true}) {
      EXPECT_NO_THROW(verify(sig, key.public_file(), bytes, streamed)) << legacy << streamed;
      // The key and the signature as the configuration and manifests carry them.
      EXPECT_NO_THROW(verify(base64(sig), base64(key.public_file()), bytes, streamed));
    }
  }
}

TEST(UpdateSignature, MinisignAcceptsWhatTheTestSignerWrites) {
  // Keeps the libsodium signer of these tests honest about the file formats.
  TempDir dir;
  SodiumKey key;
  std::vector<uint8_t> bytes = bytes_of("package bytes");
  write_bytes(dir.path / "package", bytes);
  std::ofstream(dir.path / "key.pub") << key.public_file();
  for (bool prehashed : {true, false}) {
    std::ofstream(dir.path / "package.minisig") << key.sign(bytes, "kernwell 0.5.0 linux-x86_64", prehashed);
    // Has the minisign program verify the test signer's output quietly (-V -q), with -p the key
    // file, -m the package and -x the signature; run succeeding means minisign accepted it.
    EXPECT_TRUE(run({MINISIGN_PROGRAM, "-V", "-q", "-p", (dir.path / "key.pub").string(), "-m",
                     (dir.path / "package").string(), "-x", (dir.path / "package.minisig").string()}));
    // key_line, without the file's comment line, must parse as a key just as the whole file does.
    EXPECT_NO_THROW(verify(read_text(dir.path / "package.minisig"), key.key_line(), bytes, true));
  }
}

TEST(UpdateSignature, RefusesChangedBytesOtherKeysAndChangedComments) {
  TempDir dir;
  MinisignKey key(dir.path, "release");
  MinisignKey other(dir.path, "other");
  // A flipped bit at 4321 and one extra trailing byte must each fail, in both signature forms.
  std::vector<uint8_t> bytes(5000, 'k');
  write_bytes(dir.path / "package", bytes);
  for (bool legacy : {false, true}) {
    std::string sig = key.sign(dir.path / "package", "kernwell 0.5.0 linux-x86_64", legacy);
    std::vector<uint8_t> changed = bytes;
    changed[4321] ^= 1;
    EXPECT_THROW(verify(sig, key.public_file(), changed, true), UpdateError);
    EXPECT_THROW(verify(sig, key.public_file(), changed, false), UpdateError);
    std::vector<uint8_t> longer = bytes;
    longer.push_back('k');
    EXPECT_THROW(verify(sig, key.public_file(), longer, true), UpdateError);

    // Another key: refused by its key id.
    try {
      verify(sig, other.public_file(), bytes, true);
      ADD_FAILURE() << "another key was accepted";
    } catch (const UpdateError& e) {
      EXPECT_STREQ(e.what(), "the package was signed with another key");
    }

    // Another key wearing this key's id: refused by the signatures themselves.
    PublicKey forged = parse_public_key(other.public_file());
    // Copying the real key id into the other key gets past the id comparison, so both the envelope
    // and the file signature must fail on their own.
    forged.key_id = parse_public_key(key.public_file()).key_id;
    Signature parsed = parse_signature(sig);
    EXPECT_THROW(check_signature_envelope(parsed, forged), UpdateError);
    EXPECT_THROW(check_file_signature(parsed, forged, bytes, nullptr), UpdateError);

    // A trusted comment edited after signing.
    std::string edited = sig;
    edited.replace(edited.find("0.5.0"), 5, "0.9.0");
    EXPECT_THROW(verify(edited, key.public_file(), bytes, true), UpdateError);
  }
}

TEST(UpdateSignature, RefusesMalformedKeysAndSignatures) {
  SodiumKey key;
  std::string good = key.sign(bytes_of("x"), "kernwell 0.5.0 linux-x86_64");
  EXPECT_NO_THROW(parse_signature(good));
  EXPECT_NO_THROW(parse_public_key(key.key_line()));
  EXPECT_NO_THROW(parse_public_key(key.public_file()));
  EXPECT_NO_THROW(parse_public_key(base64(key.public_file())));

  auto line = [&](int n) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t nl; (nl = good.find('\n', start)) != std::string::npos; start = nl + 1) parts.push_back(good.substr(start, nl - start));
    return parts[n];
  };
  std::string bad_signatures[] = {
      "",
      "not a signature",
      line(0) + "\n" + line(1) + "\n",                                            // no trusted comment
      line(0) + "\n" + line(1) + "\ncomment: x\n" + line(3) + "\n",                 // not a trusted comment
      line(0) + "\n" + line(1).substr(4) + "\n" + line(2) + "\n" + line(3) + "\n",  // cut signature line
      line(0) + "\n" + line(1) + "\n" + line(2) + "\nAAAA\n",                       // short global signature
      base64("untrusted comment: x\nnot base64!\n"),
  };
  for (const auto& s : bad_signatures) EXPECT_THROW(parse_signature(s), UpdateError) << s;

  // Covers an empty key, a three-character fragment, a comment line with no key, two key lines,
  // base64 of non-key text and a key line cut to 40 characters.
  std::string bad_keys[] = {"", "RWQ", "untrusted comment: x\n", key.key_line() + "\n" + key.key_line(),
                            base64("hello"), key.key_line().substr(0, 40)};
  for (const auto& k : bad_keys) EXPECT_THROW(parse_public_key(k), UpdateError) << k;
}

TEST(UpdateSignature, ReadsTheReleaseBindingFromTheTrustedComment) {
  // A binding is exactly three space-separated words: product, version, target.
  Binding b = parse_binding("kernwell 0.4.2 linux-x86_64");
  EXPECT_EQ(b.product, "kernwell");
  EXPECT_EQ(b.version, "0.4.2");
  EXPECT_EQ(b.target, "linux-x86_64");
  // An empty comment, a tab-separated comment, two words and four words are all refused.
  for (const char* bad : {"", "timestamp:1700000000\tfile:package", "kernwell 0.4.2", "kernwell 0.4.2 linux-x86_64 extra"})
    EXPECT_THROW(parse_binding(bad), UpdateError) << bad;
}
