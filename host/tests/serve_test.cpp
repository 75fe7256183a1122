#include <gtest/gtest.h>

#include "asset_table.h"
#include "serve.h"

using namespace kernwell;

namespace {

class Serving : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<PackInput> inputs;
    for (const char* p : {"index.html", "app/index.html", "app/shell.html", "studio.html", "assets/a b.js",
                          "assets/logo.svg", "version.json", "docs/index.html"}) {
      PackInput in;
      in.path = p;
      in.mime = content_type(p, "");
      std::vector<uint8_t> raw(p, p + strlen(p));
      in.raw_len = static_cast<uint32_t>(raw.size());
      in.compressed = brotli_compress(raw, 1);
      inputs.push_back(in);
    }
    blob = pack_assets(inputs);
    table = *AssetTable::view(blob.data(), blob.size());
  }
  std::vector<uint8_t> blob;
  AssetTable table;
};

}  // namespace

TEST_F(Serving, PathsResolveByTheFallbackRules) {
  struct Case {
    const char* request;
    const char* answer;  // nullptr: not found
  } cases[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/app/", "app/index.html"},
      {"/app", "app/index.html"},
      {"/studio", "studio.html"},
      {"/studio/", "studio.html"},
      {"/app/shell.html", "app/shell.html"},
      {"/assets/a%20b.js", "assets/a b.js"},
      {"/docs", "docs/index.html"},
      {"/pricing", "index.html"},           // an unknown page falls back to the front page
      {"/some/deep/page.html", "index.html"},
      {"/assets/missing.webp", nullptr},    // a named file that is missing is not found
      {"/assets/missing.js", nullptr},
      {"/version.JSON", nullptr},
      {"/bad%zzescape", "index.html"},     // a broken escape stays as written: no extension, the front page
      {"/%", "index.html"},
      {"/%zz", "index.html"},
      {"/%E0%A4%A", "index.html"},
      {"/assets/x%zz.webp", nullptr},
      {"/missing%00.png", nullptr},          // no file name holds NUL
      {"/app/shell.html%00.js", nullptr},
      {"/index.html%00", nullptr},
      {"/%00", nullptr},
      {"/%2Fstudio.html", "index.html"},     // an encoded slash is part of a name, never the path's start
      {"%2Fstudio.html", "index.html"},
  };
  for (const Case& c : cases) {
    Resolved r = resolve(table, c.request);
    if (c.answer) {
      ASSERT_EQ(r.status, Resolved::Status::found) << c.request;
      EXPECT_EQ(r.path, c.answer) << c.request;
    } else {
      EXPECT_EQ(r.status, Resolved::Status::not_found) << c.request;
    }
  }
}

TEST_F(Serving, WithoutAFrontPageUnknownPathsAreNotFound) {
  PackInput in;
  in.path = "app/shell.html";
  in.mime = "text/html";
  in.compressed = brotli_compress({'x'}, 1);
  in.raw_len = 1;
  auto only = pack_assets({in});
  auto t = *AssetTable::view(only.data(), only.size());
  EXPECT_EQ(resolve(t, "/").status, Resolved::Status::not_found);
  EXPECT_EQ(resolve(t, "/app/shell").status, Resolved::Status::found);
}

TEST(ContentType, ByExtensionThenByFirstBytes) {
  struct Case {
    const char* path;
    std::string head;
    const char* mime;
  } cases[] = {
      {"a.html", "", "text/html; charset=utf-8"},
      {"a.JS", "", "text/javascript; charset=utf-8"},
      {"a.css", "", "text/css; charset=utf-8"},
      {"a.webp", "", "image/webp"},
      {"a.woff2", "", "font/woff2"},
      {"a.otf", "", "font/otf"},
      {"manifest.webmanifest", "", "application/manifest+json"},
      {"art/x.svg", "", "image/svg+xml"},
      {"noext", "\x89PNG\r\n\x1a\nrest", "image/png"},
      {"noext", "RIFF\x01\x02\x03\x04WEBPVP8 ", "image/webp"},
      {"noext", std::string("\0asm\1\0\0\0", 8), "application/wasm"},
      {"noext", std::string("wOF2\0\1", 6), "font/woff2"},
      {"noext", "OTTO\0\1", "font/otf"},
      {"noext", "  <!DOCTYPE html><html>", "text/html; charset=utf-8"},
      {"noext", "<?xml version=\"1.0\"?><svg xmlns=", "image/svg+xml"},
      {"noext", "{\"a\":1}", "application/json"},
      {"noext", "\x01\x02", "application/octet-stream"},
      {"dir.v2/file", "<svg>", "image/svg+xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(content_type(c.path, c.head), c.mime) << c.path << " " << c.head;
}

TEST(PercentDecode, DecodesEscapesAndKeepsBrokenOnesAsWritten) {
  EXPECT_EQ(percent_decode("a%20b%2Fc"), "a b/c");
  EXPECT_EQ(percent_decode("%C3%A9t%C3%A9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(percent_decode("plus+stays"), "plus+stays");
  EXPECT_EQ(percent_decode("%"), "%");
  EXPECT_EQ(percent_decode("%4"), "%4");
  EXPECT_EQ(percent_decode("%zz%41"), "%zzA");
  EXPECT_EQ(percent_decode("a%00b"), std::string("a\0b", 3));
}

TEST(OwnAddress, IsExactlyTheOwnOrigin) {
  EXPECT_EQ(own_address_path("kernwell://localhost/app/shell.html?x=1#top"), "/app/shell.html");
  EXPECT_EQ(own_address_path("kernwell://localhost"), "");
  EXPECT_EQ(own_address_path("kernwell://localhost#a"), "");
  for (const char* other : {"kernwell://LOCALHOST/", "kernwell://localhost:8080/", "kernwell://localhost./",
                            "kernwell://localhostx/", "kernwell://user@localhost/", "kernwell:/localhost/",
                            "https://localhost/", ""})
    EXPECT_FALSE(own_address_path(other)) << other;
}
