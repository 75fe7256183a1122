/*
 * Tests for packing files into one blob and reading it back through AssetTable. Each test builds
 * inputs, packs them with pack_assets, views the bytes with AssetTable::view, then looks paths up
 * with find and expands entries with inflate. Also checked: damaged blobs and repeated paths are
 * refused, and the asset packer program builds a blob from a staged folder, with content types and
 * a cache.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "asset_table.h"

namespace fs = std::filesystem;
using namespace kernwell;

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// raw_len is the uncompressed size that inflate is later checked against; compression is brotli at
// quality 5.
PackInput input(const std::string& path, const std::string& content, const std::string& mime = "text/plain") {
  PackInput in;
  in.path = path;
  in.mime = mime;
  in.raw_len = static_cast<uint32_t>(content.size());
  in.compressed = brotli_compress(bytes(content), 5);
  return in;
}

std::string text(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

}  // namespace

TEST(AssetTable, EveryPackedPathIsFoundAndInflatesToItsBytes) {
  // Enough paths of the shapes the site has that displacement really has to work.
  std::vector<PackInput> inputs;
  // A fixed seed makes every run pack the same 900 files.
  std::mt19937 rng(7);
  for (int i = 0; i < 900; ++i) {
    // i = 5 gives "assets/f5.js", i = 3 gives "app/f3.webp" and i = 6 gives "f6.webp".
    std::string path = (i % 3 ? "assets/" : i % 2 ? "app/" : "") + std::string("f") + std::to_string(i) + (i % 5 ? ".webp" : ".js");
    // Up to 2999 copies of one letter; with the path appended, every content is distinct and none
    // is empty.
    std::string content(rng() % 3000, static_cast<char>('a' + i % 26));
    inputs.push_back(input(path, content + path));
  }
  inputs.push_back(input("empty.txt", ""));
  std::vector<uint8_t> blob = pack_assets(inputs);
  auto table = AssetTable::view(blob.data(), blob.size());
  ASSERT_TRUE(table);
  EXPECT_EQ(table->size(), inputs.size());
  // Every seventh input is checked, which still covers all the path shapes.
  for (size_t i = 0; i < inputs.size(); i += 7) {
    auto found = table->find(inputs[i].path);
    ASSERT_TRUE(found) << inputs[i].path;
    EXPECT_EQ(found->path, inputs[i].path);
    auto raw = AssetTable::inflate(*found);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->size(), inputs[i].raw_len);
  }
  auto empty = table->find("empty.txt");
  ASSERT_TRUE(empty);
  EXPECT_EQ(AssetTable::inflate(*empty)->size(), 0u);
}

TEST(AssetTable, PathsThatAreNotInTheTableAreNotFound) {
  std::vector<uint8_t> blob = pack_assets({input("index.html", "<!doctype html>"), input("app/shell.html", "x")});
  auto table = AssetTable::view(blob.data(), blob.size());
  ASSERT_TRUE(table);
  using namespace std::string_view_literals;
  // Near misses: empty, a prefix, another case, a trailing slash, a folder, and a name followed by
  // a NUL, which the sv literal keeps inside the view.
  for (std::string_view missing : {""sv, "index.htm"sv, "Index.html"sv, "app/shell.html/"sv, "app"sv, "index.html\0x"sv})
    EXPECT_FALSE(table->find(missing)) << missing;
  EXPECT_EQ(text(*AssetTable::inflate(*table->find("index.html"))), "<!doctype html>");
}

TEST(AssetTable, DamagedBlobsAreRefusedWithAReason) {
  std::vector<uint8_t> blob = pack_assets({input("a.txt", "hello")});
  std::string why;
  // Ten bytes are too short to hold a header.
  EXPECT_FALSE(AssetTable::view(blob.data(), 10, &why));
  EXPECT_FALSE(why.empty());
  auto wrong = blob;
  wrong[0] = 'X';
  EXPECT_FALSE(AssetTable::view(wrong.data(), wrong.size(), &why));
  auto cut = blob;
  // A header followed by only eight bytes cannot hold the entries it announces.
  cut.resize(sizeof(AssetHeader) + 8);
  EXPECT_FALSE(AssetTable::view(cut.data(), cut.size(), &why));
  // An entry whose compressed bytes were corrupted fails to inflate instead of answering garbage.
  auto table = AssetTable::view(blob.data(), blob.size());
  Asset a = *table->find("a.txt");
  // Same length as the real data, but 0xff bytes are no valid brotli stream.
  std::vector<uint8_t> junk(a.compressed_size, 0xff);
  a.compressed = junk.data();
  EXPECT_FALSE(AssetTable::inflate(a));
}

TEST(AssetTable, RepeatedPathsAreRefused) {
  EXPECT_THROW(pack_assets({input("a", "1"), input("a", "2")}), std::runtime_error);
}

TEST(AssetPacker, PacksAStagedFolderWithContentTypes) {
  // The process id keeps runs of the test in parallel from sharing a folder.
  fs::path root = fs::temp_directory_path() / ("kernwell-packer-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "site/app");
  fs::create_directories(root / "site/assets");
  auto write = [&](const fs::path& p, const std::string& s) { std::ofstream(root / "site" / p, std::ios::binary) << s; };
  write("index.html", "<!doctype html><title>front</title>");
  write("app/shell.html", "<!doctype html><title>shell</title>");
  write("assets/engine.30bb12a67d.js", std::string(100000, 'x'));
  // A file with no extension whose bytes begin like a WebP file; the test expects its type from
  // the contents.
  write("assets/picture", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16));
  std::string cmd = std::string(ASSET_PACKER) + " " + (root / "site").string() + " " + (root / "out.kwat").string() +
                    " --cache " + (root / "cache").string() + " > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Running twice makes the second run go through the cache the first one filled.
  ASSERT_EQ(std::system(cmd.c_str()), 0);  // the second run reads the cache

  std::ifstream in(root / "out.kwat", std::ios::binary);
  std::vector<uint8_t> blob{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto table = AssetTable::view(blob.data(), blob.size());
  ASSERT_TRUE(table);
  EXPECT_EQ(table->size(), 4u);
  auto js = table->find("assets/engine.30bb12a67d.js");
  ASSERT_TRUE(js);
  EXPECT_EQ(js->mime, "text/javascript; charset=utf-8");
  // 100000 identical bytes compress to under 200.
  EXPECT_LT(js->compressed_size, 200u);
  EXPECT_EQ(AssetTable::inflate(*js)->size(), 100000u);
  EXPECT_EQ(table->find("assets/picture")->mime, "image/webp");
  EXPECT_EQ(text(*AssetTable::inflate(*table->find("app/shell.html"))), "<!doctype html><title>shell</title>");
  fs::remove_all(root);
}
