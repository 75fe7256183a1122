#include <gtest/gtest.h>

#include "commands.h"

using namespace kernwell;

TEST(CleanFileName, FollowsTheNamingRules) {
  struct Case {
    std::optional<std::string> header;
    std::string name;
  } cases[] = {
      {std::nullopt, "kernwell"},
      {"", "kernwell"},
      {". . ..  .", "kernwell"},                                   // only dots and spaces
      {"My%20Font-Regular.otf", "My Font-Regular.otf"},
      {"a+b.txt", "a+b.txt"},                                       // a "+" stays a "+"
      {"..%2F..%2Fetc%2Fpasswd", "passwd"},                         // folder parts: the last part only
      {"..\\..\\Windows\\evil.bat", "evil.bat"},
      {"dir/sub\\file.pdf", "file.pdf"},
      {"What%3F now%3A yes.pdf", "What now yes.pdf"},               // loses ? and :, keeps the spaces
      {"a%22b*c<d>e%7Cf.png", "abcdef.png"},
      {"tab%09and%0Anewline.svg", "tabandnewline.svg"},
      {"%C2%85next-line%C2%9F.txt", "next-line.txt"},               // U+0085 and U+009F dropped
      {"  .hidden.  ", "hidden"},
      {"caf%C3%A9 %E6%96%87%E5%AD%97.otf", "caf\xC3\xA9 \xE6\x96\x87\xE5\xAD\x97.otf"},  // arrives whole
      {"caf\xC3\xA9.otf", "kernwell"},                                // a raw non-ASCII byte: no name
      {"bad%C3.otf", "kernwell"},                                   // not UTF-8 once decoded
      {"%ED%A0%80.otf", "kernwell"},                                // an encoded surrogate is not UTF-8
      {"100%.txt", "100%.txt"},                                     // a stray "%" stays
  };
  for (const Case& c : cases) EXPECT_EQ(clean_file_name(c.header), c.name) << c.header.value_or("<absent>");
}

TEST(CleanFileName, CutsAt120CharactersNotBytes) {
  std::string letters(300, 'a');
  EXPECT_EQ(clean_file_name(letters), std::string(120, 'a'));
  std::string accented;
  for (int i = 0; i < 130; ++i) accented += "%C3%A9";  // é, two bytes each
  std::string kept = clean_file_name(accented);
  EXPECT_EQ(kept.size(), 240u);
  EXPECT_EQ(kept.substr(0, 2), "\xC3\xA9");
}

TEST(CleanFileName, StaysWithin255BytesOnACharacterBoundary) {
  std::string cjk;
  for (int i = 0; i < 110; ++i) cjk += "%E6%96%87";  // 文, three bytes each: 330 bytes
  std::string kept = clean_file_name(cjk + ".otf");
  EXPECT_LE(kept.size(), 255u);
  EXPECT_EQ(kept.size() % 3, 0u);  // whole characters only
  EXPECT_EQ(kept, clean_file_name(cjk).substr(0, kept.size()));
  // A cut that lands on a space or a dot trims again.
  EXPECT_EQ(clean_file_name(std::string(119, 'a') + " b"), std::string(119, 'a'));
  EXPECT_EQ(clean_file_name(std::string(119, 'a') + ".b"), std::string(119, 'a'));
}

TEST(CleanFileName, KnowsTheNamesWindowsKeepsForDevices) {
  for (const char* name : {"CON", "con.txt", "Nul", "aux.tar.gz", "COM1", "lpt9.pdf", "prn "})
    EXPECT_TRUE(is_reserved_device_name(name)) << name;
  for (const char* name : {"console", "COM0", "com10", "lpt", "icon.txt", "nul-byte.txt"})
    EXPECT_FALSE(is_reserved_device_name(name)) << name;
}

TEST(FileExtension, IsWhatFollowsTheLastDot) {
  EXPECT_EQ(file_extension("Pim-Regular.otf"), "otf");
  EXPECT_EQ(file_extension("archive.tar.gz"), "gz");
  EXPECT_FALSE(file_extension("kernwell"));
  EXPECT_FALSE(file_extension("name."));
}

TEST(Senders, OnlyTheOwnOriginMayCall) {
  const std::string own = "kernwell://localhost";
  EXPECT_TRUE(is_own_sender(std::nullopt, "kernwell://localhost/app/shell.html", own));
  EXPECT_TRUE(is_own_sender(own, "kernwell://localhost/studio.html", own));
  EXPECT_FALSE(is_own_sender("null", "kernwell://localhost/app/shell.html", own));  // a sandboxed or data: frame
  EXPECT_FALSE(is_own_sender("https://evil.example", "https://evil.example/", own));
  EXPECT_FALSE(is_own_sender(own, std::nullopt, own));
  EXPECT_FALSE(is_own_sender(std::nullopt, "kernwell://localhost.evil/x", own));
  EXPECT_FALSE(is_own_sender(std::nullopt, "kernwell://localhost", own));
}

TEST(NavigationPolicy, KeepsTheWindowOnItsOwnPages) {
  struct Case {
    const char* url;
    Navigation decision;
  } cases[] = {
      {"kernwell://localhost/app/shell.html", Navigation::allow},
      {"KERNWELL://LOCALHOST/studio.html", Navigation::allow},
      {"kernwell://elsewhere/app/shell.html", Navigation::cancel},
      {"about:blank", Navigation::allow},
      {"about:srcdoc", Navigation::allow},
      {"about:config", Navigation::cancel},
      {"blob:kernwell://localhost/5f0e", Navigation::allow},
      {"blob:https://evil.example/5f0e", Navigation::cancel},
      {"data:text/html,hi", Navigation::allow},
      {"https://example.com/fonts", Navigation::open_outside},
      {"http://example.com:8080/", Navigation::open_outside},
      {"mailto:hello@example.com", Navigation::open_outside},
      {"https://kernwell.localhost/app/index.html", Navigation::open_outside},  // no web address is ours
      {"http://localhost:1430/studio", Navigation::open_outside},
      {"javascript:alert(1)", Navigation::cancel},
      {"file:///etc/passwd", Navigation::cancel},
      {"tel:+441234", Navigation::cancel},
      {"not a url", Navigation::cancel},
      {"", Navigation::cancel},
  };
  for (const Case& c : cases) EXPECT_EQ(navigation_policy(c.url), c.decision) << c.url;
}

TEST(ExternalLinks, OnlyWebAndMailLinksLeave) {
  EXPECT_FALSE(external_link_error("https://example.com/a?b=c"));
  EXPECT_FALSE(external_link_error("mailto:someone@example.com"));
  EXPECT_EQ(external_link_error("javascript:alert(1)"), "only web and mail links open outside kernwell");
  EXPECT_EQ(external_link_error("file:///home/me/font.otf"), "only web and mail links open outside kernwell");
  EXPECT_EQ(external_link_error("kernwell://localhost/app/"), "only web and mail links open outside kernwell");
  EXPECT_EQ(external_link_error("example.com"), "not a link");
  EXPECT_EQ(external_link_error(""), "not a link");
  EXPECT_EQ(external_link_error("https:"), "not a link");
  EXPECT_EQ(external_link_error("https:///nohost"), "not a link");
}

TEST(CommandTable, UnknownNamesAreRefusedAndHandlersAnswerOnce) {
  CommandTable table;
  int calls = 0;
  table.add("app_version", [&](const CommandCall&, Reply reply) {
    ++calls;
    reply(CommandResult::value("\"0.4.1\""));
  });
  CommandResult got;
  table.dispatch({"app_version", {}, false, {}}, [&](CommandResult r) { got = r; });
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(got.text, "\"0.4.1\"");
  table.dispatch({"rm_rf", {}, false, {}}, [&](CommandResult r) { got = r; });
  EXPECT_FALSE(got.ok);
  EXPECT_EQ(calls, 1);
}
