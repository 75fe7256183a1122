/*
 * Checks the updater's parsing rules against tables of accepted and refused inputs. Version tests
 * pin down that a version is exactly three unsigned 64-bit numbers and compares number by number.
 * Manifest tests show how `parse_manifest` picks a download for a `Target`: the entry named with
 * the package kind first, then the plain system-processor name, then the top-level fields. They
 * also show that it refuses anything without a usable version, an https address and a non-empty
 * signature. The last tests cover the https address check and the name this build reports for
 * itself.
 */
#include <gtest/gtest.h>

#include "update/manifest.h"
#include "update/version.h"

using namespace kernwell::update;

TEST(UpdateVersion, ReadsThreeNumbersAndNothingElse) {
  // An empty `version` means the text must be refused.
  struct Case {
    const char* text;
    std::optional<Version> version;
  } cases[] = {
      {"0.4.1", Version{0, 4, 1}},
      {"10.0.200", Version{10, 0, 200}},
      {"007.0.1", Version{7, 0, 1}},
      {"18446744073709551615.0.0", Version{UINT64_MAX, 0, 0}},
      {"18446744073709551616.0.0", std::nullopt},  // past 2^64 - 1
      {"", std::nullopt},
      {"0.4", std::nullopt},
      {"0.4.1.2", std::nullopt},
      {"v0.4.1", std::nullopt},
      {"0.4.1-beta", std::nullopt},
      {" 0.4.1", std::nullopt},
      {"0..1", std::nullopt},
      {"-1.0.0", std::nullopt},
      {"+1.0.0", std::nullopt},
  };
  // Streaming the text into the expectation names the input that failed.
  for (const Case& c : cases) EXPECT_EQ(parse_version(c.text), c.version) << c.text;
}

TEST(UpdateVersion, ComparesNumberByNumber) {
  // Dereferences without a check, so only texts known to parse may be passed.
  auto v = [](const char* t) { return *parse_version(t); };
  EXPECT_GT(v("0.10.0"), v("0.9.0"));
  EXPECT_GT(v("0.4.10"), v("0.4.9"));
  EXPECT_GT(v("1.0.0"), v("0.99.99"));
  EXPECT_LT(v("0.4.1"), v("0.4.2"));
  // Values are compared as numbers, so a leading zero makes no difference.
  EXPECT_EQ(v("0.04.1"), v("0.4.1"));
  EXPECT_EQ(v("2.3.4").text(), "2.3.4");
}

namespace {
// Its plain name is "linux-x86_64", and with the package kind it becomes "linux-x86_64-bin".
const Target kLinux{"linux", "x86_64", "bin"};
}

TEST(UpdateManifest, ChoosesTheTargetWithItsPackageKindFirst) {
  auto release = parse_manifest(R"({
    "version": "0.5.0", "notes": "Faster nibs", "pub_date": "2025-05-01T10:00:00Z",
    "platforms": {
      "linux-x86_64": {"url": "https://example.com/plain", "signature": "S1"},
      "linux-x86_64-bin": {"url": "https://example.com/kind", "signature": "S2"},
      "windows-x86_64": {"url": "https://example.com/win", "signature": "S3"}
    }})", kLinux);
  EXPECT_EQ(release.version, "0.5.0");
  EXPECT_EQ(release.number, (Version{0, 5, 0}));
  // The "-bin" entry wins even though a plain "linux-x86_64" entry is also present.
  EXPECT_EQ(release.url, "https://example.com/kind");
  EXPECT_EQ(release.signature, "S2");
  EXPECT_EQ(release.notes, "Faster nibs");
  EXPECT_EQ(release.pub_date, "2025-05-01T10:00:00Z");

  // Without a kind-specific entry, the plain system-processor entry is used.
  auto plain = parse_manifest(R"({"version": "0.5.0", "platforms": {
      "linux-x86_64": {"url": "https://example.com/plain", "signature": "S1"}}})", kLinux);
  EXPECT_EQ(plain.url, "https://example.com/plain");

  // A manifest without "platforms" takes its url and signature from the top level.
  auto single = parse_manifest(R"({"version": "1.2.3", "url": "https://example.com/one", "signature": "S"})", kLinux);
  EXPECT_EQ(single.url, "https://example.com/one");
  EXPECT_EQ(single.signature, "S");
}

TEST(UpdateManifest, RefusesWhatIsNotAManifestForThisTarget) {
  // Each text must throw UpdateError: unreadable JSON, missing or ill-formed fields, non-https
  // addresses, no entry for this target, or a platforms value of the wrong shape.
  const char* bad[] = {
      "",
      "[]",
      "not json",
      R"({"url": "https://e.com/p", "signature": "S"})",                                 // no version
      R"({"version": 5, "url": "https://e.com/p", "signature": "S"})",                   // version not text
      R"({"version": "0.5", "url": "https://e.com/p", "signature": "S"})",               // not three numbers
      R"({"version": "0.5.0", "signature": "S"})",                                       // no url
      R"({"version": "0.5.0", "url": "https://e.com/p"})",                               // no signature
      R"({"version": "0.5.0", "url": "https://e.com/p", "signature": ""})",              // empty signature
      R"({"version": "0.5.0", "platforms": {"linux-x86_64": {"url": "https://e.com/p", "signature": ""}}})",
      R"({"version": "0.5.0", "url": "http://e.com/p", "signature": "S"})",              // not https
      R"({"version": "0.5.0", "url": "file:///etc/passwd", "signature": "S"})",
      R"({"version": "0.5.0", "platforms": {"darwin-aarch64": {"url": "https://e.com/p", "signature": "S"}}})",
      R"({"version": "0.5.0", "platforms": {"linux-x86_64": {"url": "http://e.com/p", "signature": "S"}}})",
      R"({"version": "0.5.0", "platforms": {"linux-x86_64": "https://e.com/p"}})",
      R"({"version": "0.5.0", "platforms": []})",
  };
  for (const char* text : bad) EXPECT_THROW(parse_manifest(text, kLinux), UpdateError) << text;
}

TEST(UpdateManifest, HttpsAddressesOnly) {
  EXPECT_TRUE(is_https_url("https://kernwell.app/downloads/latest.json"));
  // The scheme is matched without regard to case, and a numeric host with a port is accepted.
  EXPECT_TRUE(is_https_url("HTTPS://127.0.0.1:8443/p"));
  EXPECT_FALSE(is_https_url("http://kernwell.app/p"));
  // A host is required, and neither spaces inside the address nor text before the scheme are
  // allowed.
  EXPECT_FALSE(is_https_url("https://"));
  EXPECT_FALSE(is_https_url("https:///p"));
  EXPECT_FALSE(is_https_url("https://a b/p"));
  EXPECT_FALSE(is_https_url(" https://a/p"));
  EXPECT_FALSE(is_https_url("ftp://a/p"));
}

TEST(UpdateTarget, NamesThisBuildsSystemAndProcessor) {
  // These expectations hold only for a Linux build whose package kind is "bin".
  Target t = this_target();
  EXPECT_EQ(t.os, "linux");
  EXPECT_EQ(t.name(), t.os + "-" + t.arch);
  EXPECT_EQ(t.name_with_kind(), t.name() + "-bin");
}
