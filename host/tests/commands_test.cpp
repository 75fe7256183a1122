/*
 * Tests for the command channel's pure rules: cleaning a file name taken from a header, shortening
 * long names, device names, extensions, which senders and navigations are accepted, the command
 * table, body size and length rules, the channel key, abandonment, and admit_command, which
 * combines sender, key, body and piece headers into one decision.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "commands.h"

using namespace kernwell;

// A missing, empty or emptied header falls back to "kernwell"; percent escapes are decoded, folder
// parts dropped, invisible, bidi and forbidden characters removed, and dots and spaces trimmed
// from both ends.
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
      {"photo%E2%80%AEgnp.exe", "photognp.exe"},                    // U+202E: no name shows backwards
      {"%E2%80%8Fa%E2%80%8Eb%D8%9Cc%E2%81%A6d%E2%81%A9e%E2%80%AAf.txt", "abcdef.txt"},  // the other bidi marks
      {"%E2%80%AE .otf", "otf"},                                    // trimmed once the mark is gone
      // Characters that show nothing never reach a name.
      {"a%E2%80%8Bb.txt", "ab.txt"},                                // U+200B zero-width space
      {"a%E2%81%A0b.txt", "ab.txt"},                                // U+2060 word joiner
      {"%E3%85%A4.txt", "txt"},                                     // U+3164 Hangul filler, then the dot goes
      {"%E3%85%A4%E3%85%A4", "kernwell"},
      {"a%C2%ADb%EF%BB%BFc%E1%85%9Fd%EF%BE%A0e.txt", "abcde.txt"},  // soft hyphen, BOM, fillers
      {"a%E2%80%8C%E2%80%8Db%EF%B8%8Fc.txt", "abc.txt"},            // joiners, a variation selector
      {"a%F3%A0%80%81%F3%A0%81%B4b.txt", "ab.txt"},                 // tags
      {"%E2%80%8B.bashrc", "bashrc"},                               // hidden behind an invisible character
      // Dots and spaces are trimmed until none is left at either end.
      {". .bashrc", "bashrc"},
      {". . .profile", "profile"},
      {" . . x . . ", "x"},
      {"..%20..hidden", "hidden"},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_file_name(c.header), c.name) << c.header.value_or("<absent>");
}

namespace {
// Concatenates piece the given number of times; used to build long multibyte names.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}
// Counts UTF-8 characters by counting bytes that are not continuation bytes (10xxxxxx).
size_t characters(const std::string& utf8) {
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}
}  // namespace

TEST(CleanFileName, ALongNameKeepsItsExtensionAndAMarkOfTheWholeName) {
  // wen is the decoded three-byte character; sent is the same character percent-encoded, as it
  // arrives in the header.
  const std::string wen = "\xE6\x96\x87", sent = "%E6%96%87";  // 文, three bytes, as the header carries it
  struct Case {
    std::string header;
    size_t limit;
    std::string name;
  } cases[] = {
      // Cut to 120 characters, counted as characters: the end of the stem gives way to a hash of the whole name.
      {std::string(300, 'a'), 255, std::string(111, 'a') + "-279e8f01"},
      {std::string(296, 'a') + ".otf", 255, std::string(107, 'a') + "-455859ac.otf"},
      {std::string(120, 'a'), 255, std::string(120, 'a')},                        // 120 fit: unchanged
      {std::string(116, 'a') + ".otf", 255, std::string(116, 'a') + ".otf"},
      // Within the folder's byte limit, on whole characters.
      {repeat(sent, 100) + ".otf", 255, repeat(wen, 80) + "-" + "*" + ".otf"},     // 304 bytes: 253 kept
      {repeat(sent, 60) + ".otf", 143, repeat(wen, 43) + "-" + "*" + ".otf"},      // an encrypted home: 143 bytes
      {repeat(sent, 85), 255, repeat(wen, 85)},                                     // 255 bytes fit
      // Two dotted parts of an extension stay together; a cut never ends in a space or a dot.
      {std::string(200, 'x') + ".tar.gz", 255, std::string(104, 'x') + "-" + "*" + ".tar.gz"},
      {std::string(106, 'a') + " " + std::string(300, 'b') + ".otf", 255, std::string(106, 'a') + "-" + "*" + ".otf"},
      {std::string(106, 'a') + "." + std::string(300, 'b') + ".pdf", 255, std::string(106, 'a') + "-" + "*" + ".pdf"},
      // What follows the last dot is no extension when it is long or holds a space.
      {std::string(200, 'a') + ".this is not one", 255, std::string(111, 'a') + "-" + "*"},
      // Room for the extension and the mark but for no whole character of the stem: what fits of the stand-in.
      {sent + "%E3%96%87" + sent + std::string(15, 'a') + ".aaaaa7" + sent + "%E.0", 24, "k-*.aaaaa7" + wen + "%E.0"},
  };
  for (const Case& c : cases) {
    std::string got = clean_file_name(c.header, c.limit);
    std::string want = c.name;
    // A '*' in the expected name stands for the hash mark, which the test cannot know in advance;
    // the mark found in the result is put in its place.
    if (size_t star = want.find('*'); star != std::string::npos) {
      // The mark is eight hexadecimal digits.
      ASSERT_GE(got.size(), star + 8) << got;
      std::string mark = got.substr(star, 8);
      EXPECT_EQ(mark.find_first_not_of("0123456789abcdef"), std::string::npos) << got;
      want.replace(star, 1, mark);
    }
    EXPECT_EQ(got, want) << c.header.size() << " bytes, limit " << c.limit;
    EXPECT_LE(got.size(), c.limit);
    // Every result keeps both limits: the folder's bytes and 120 characters.
    EXPECT_LE(characters(got), 120u);
    // A name that was already shortened passes fit_file_name unchanged.
    EXPECT_EQ(fit_file_name(got, c.limit), got);  // a shortened name fits as it is
  }
}

// a and c have the same length and the same first 150 bytes, and all three are cut to the same
// stem, so only the mark tells them apart.
TEST(CleanFileName, TwoLongNamesNeverSaveIntoOneFile) {
  std::string common(150, 'n');
  std::string a = common + std::string(146, 'a') + ".otf";  // 300 bytes
  std::string b = common + std::string(246, 'b') + ".otf";  // 400 bytes
  std::string c = common + std::string(146, 'c') + ".otf";
  std::string names[] = {clean_file_name(a), clean_file_name(b), clean_file_name(c)};
  EXPECT_NE(names[0], names[1]);
  EXPECT_NE(names[0], names[2]);
  EXPECT_NE(names[1], names[2]);
  for (const std::string& name : names) EXPECT_EQ(name.substr(name.size() - 4), ".otf") << name;
  // Cleaning the same header again gives the same name.
  EXPECT_EQ(clean_file_name(a), names[0]);  // the same name, the same file
}

TEST(CleanFileName, FitsAFolderWithASmallerLimit) {
  // 140 + 6 = 146 bytes.
  std::string name = std::string(140, 'z') + ".woff2";  // 146 bytes: too long for 143
  std::string fitted = fit_file_name(name, 143);
  EXPECT_LE(fitted.size(), 143u);
  EXPECT_EQ(fitted.substr(fitted.size() - 6), ".woff2");
  EXPECT_EQ(fit_file_name("Pim Regular.otf", 143), "Pim Regular.otf");
  EXPECT_EQ(fit_file_name(fitted, 143), fitted);
}

TEST(CleanFileName, KnowsTheNamesWindowsKeepsForDevices) {
  // Device names match whatever their case, with an extension, even several dotted parts, or with
  // a trailing space.
  for (const char* name : {"CON", "con.txt", "Nul", "aux.tar.gz", "COM1", "lpt9.pdf", "prn "})
    EXPECT_TRUE(is_reserved_device_name(name)) << name;
  // Only the numbers 1 to 9 after COM or LPT are reserved, and the bare name must match, not a
  // longer word.
  for (const char* name : {"console", "COM0", "com10", "lpt", "icon.txt", "nul-byte.txt"})
    EXPECT_FALSE(is_reserved_device_name(name)) << name;
}

TEST(FileExtension, IsWhatFollowsTheLastDot) {
  EXPECT_EQ(file_extension("Pim-Regular.otf"), "otf");
  EXPECT_EQ(file_extension("archive.tar.gz"), "gz");
  // No dot, or nothing after the last dot, means no extension.
  EXPECT_FALSE(file_extension("kernwell"));
  EXPECT_FALSE(file_extension("name."));
}

// origin is the Origin header if present, then the page address; an Origin of "null" is refused, a
// missing Origin falls back to the address, and the address must be on the own origin and have a
// path.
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

// Own pages, about:blank and about:srcdoc, same-origin blobs and data: URLs load in the window;
// web and mail addresses open outside; everything else is cancelled, including other cases or
// ports of the own host.
TEST(NavigationPolicy, KeepsTheWindowOnItsOwnPages) {
  struct Case {
    const char* url;
    Navigation decision;
  } cases[] = {
      {"kernwell://localhost/app/shell.html", Navigation::allow},
      {"kernwell://localhost", Navigation::allow},
      {"kernwell://localhost?x#y", Navigation::allow},
      {"kernwell://LOCALHOST/studio.html", Navigation::cancel},  // the own origin only as written
      {"kernwell://Localhost/", Navigation::cancel},
      {"kernwell://localhost:8080/app/shell.html", Navigation::cancel},  // another origin: no channel, other storage
      {"kernwell://localhost:/", Navigation::cancel},
      {"kernwell://me@localhost/", Navigation::cancel},
      {"kernwell://localhost.evil/", Navigation::cancel},
      {"kernwell://elsewhere/app/shell.html", Navigation::cancel},
      {"about:blank", Navigation::allow},
      {"about:srcdoc", Navigation::allow},
      {"about:config", Navigation::cancel},
      {"blob:kernwell://localhost/5f0e", Navigation::allow},
      {"blob:https://evil.example/5f0e", Navigation::cancel},
      {"blob:kernwell://localhost:8080/5f0e", Navigation::cancel},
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

// decide_navigation adds the frame and gesture: only a top-page navigation the person clicked
// opens outside, and the top page is never replaced by a blob, about: or data: page.
TEST(NavigationDecision, OnlyThePersonsTopPageNavigationsOpenOutside) {
  struct Case {
    const char* url;
    bool top, gesture;
    Navigation decision;
  } cases[] = {
      {"https://example.com/", true, true, Navigation::open_outside},   // a click in the window's page
      {"https://example.com/", true, false, Navigation::cancel},        // a script on its own
      {"https://example.com/", false, true, Navigation::cancel},        // a frame, even when clicked
      {"https://example.com/", false, false, Navigation::cancel},       // a frame's own doing
      {"mailto:a@example.com", true, true, Navigation::open_outside},
      {"mailto:a@example.com", false, true, Navigation::cancel},
      {"kernwell://localhost/app/index.html", false, false, Navigation::allow},  // own pages load anywhere
      {"data:text/html,x", false, false, Navigation::allow},
      {"about:srcdoc", false, false, Navigation::allow},
      {"javascript:alert(1)", true, true, Navigation::cancel},
      {"kernwell://LOCALHOST/", true, true, Navigation::cancel},
      {"blob:kernwell://localhost/5f0e", false, false, Navigation::allow},  // a frame keeps its blob
      {"blob:kernwell://localhost/5f0e", false, true, Navigation::allow},
      {"blob:kernwell://localhost/5f0e", true, false, Navigation::cancel},  // never in place of the app's page
      {"blob:kernwell://localhost/5f0e", true, true, Navigation::cancel},
      {"BLOB:kernwell://localhost/5f0e", true, true, Navigation::cancel},
      {"blob:https://evil.example/5f0e", false, false, Navigation::cancel},
      {"about:blank", false, false, Navigation::allow},  // a frame may be emptied
      {"about:blank", true, false, Navigation::cancel},  // the window's page never is
      {"about:blank", true, true, Navigation::cancel},
      {"ABOUT:blank", true, true, Navigation::cancel},
      {"about:srcdoc", true, false, Navigation::cancel},
      {"data:text/html,x", true, true, Navigation::cancel},
      {"kernwell://localhost/app/shell.html", true, false, Navigation::allow},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decide_navigation(c.url, c.top, c.gesture), c.decision) << c.url << " top " << c.top << " gesture " << c.gesture;
  // is_own_address accepts only the own scheme and host exactly as written, with a path.
  for (const char* own : {"kernwell://localhost/", "kernwell://localhost/app/doc.html?d=1#x"}) EXPECT_TRUE(is_own_address(own)) << own;
  for (const char* other : {"kernwell://LOCALHOST/", "kernwell://localhost:1/", "about:blank", "blob:kernwell://localhost/5f0e",
                            "data:,kernwell://localhost/", "https://localhost/"})
    EXPECT_FALSE(is_own_address(other)) << other;
}

// The unknown command gets a failed result without any handler running, so calls stays at 1.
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

// A command taking no body accepts only length 0; JSON arguments may be up to 64 KiB; bytes up to
// 1 GiB; an unknown length is refused before anything is read.
TEST(CommandBodies, AreRefusedBeforeReadingByWhatTheCommandTakes) {
  struct Case {
    const char* name;
    Body takes;
    std::optional<uint64_t> length;
    std::optional<std::string> refused;
  } cases[] = {
      {"app_version", Body::none, 0, std::nullopt},
      {"app_version", Body::none, 1, "app_version takes no arguments"},
      {"app_version", Body::none, 500ull << 20, "app_version takes no arguments"},  // refused unread, whatever its size
      {"open_external", Body::json, 0, std::nullopt},
      {"open_external", Body::json, 64 << 10, std::nullopt},
      {"open_external", Body::json, (64 << 10) + 1, "open_external's arguments are too long"},
      {"save_file", Body::bytes, 0, std::nullopt},  // an empty file saves
      {"save_file", Body::bytes, 1ull << 30, std::nullopt},
      {"save_file", Body::bytes, (1ull << 30) + 1, "that file is too large: kernwell saves files of up to 1 GiB"},
      {"save_file", Body::bytes, std::nullopt, "the command's body could not be read"},  // no length: nothing is read
  };
  for (const Case& c : cases)
    EXPECT_EQ(refuse_body(c.name, c.takes, c.length), c.refused) << c.name << " " << c.length.value_or(0);
}

// Only plain decimal digits parse; a sign, spaces, hex or exponent are refused, and 2^64 overflows
// to no value.
TEST(CommandBodies, TheirLengthIsDecimalDigitsOnly) {
  struct Case {
    const char* text;
    std::optional<uint64_t> length;
  } cases[] = {
      {"0", 0}, {"42", 42}, {"1073741825", 1073741825}, {"9999999999999999999", 9999999999999999999ull},
      {"", std::nullopt}, {"-1", std::nullopt}, {"+1", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
      {"0x10", std::nullopt}, {"1e9", std::nullopt}, {"18446744073709551616", std::nullopt},  // past 64 bits
  };
  for (const Case& c : cases) EXPECT_EQ(parse_body_length(c.text), c.length) << c.text;
}

// A command added without a body kind takes none; an unknown name gives no answer.
TEST(CommandTable, KnowsWhatEachCommandTakes) {
  CommandTable table;
  table.add("app_version", [](const CommandCall&, Reply reply) { reply(CommandResult::value("null")); });
  table.add("save_file", [](const CommandCall&, Reply reply) { reply(CommandResult::value("null")); }, Body::bytes);
  EXPECT_EQ(table.takes("app_version"), Body::none);
  EXPECT_EQ(table.takes("save_file"), Body::bytes);
  EXPECT_EQ(table.takes("rm_rf"), std::nullopt);
}

// The key is 32 hex digits and admits only its own text exactly; one changed last digit or one
// dropped digit is refused.
TEST(ChannelKey, AdmitsOnlyItselfAndDiffersEachRun) {
  ChannelKey key = ChannelKey::random();
  EXPECT_EQ(key.text().size(), 32u);
  EXPECT_EQ(key.text().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_TRUE(key.admits(key.text()));
  std::string almost = key.text();
  almost.back() = almost.back() == '0' ? '1' : '0';
  EXPECT_FALSE(key.admits(almost));
  EXPECT_FALSE(key.admits(key.text().substr(1)));
  EXPECT_FALSE(key.admits(""));
  // A key built from an empty string admits nothing, not even the empty string.
  EXPECT_FALSE(ChannelKey("").admits(""));  // no key admits nothing
  EXPECT_NE(ChannelKey::random().text(), key.text());
}

// A second abandon runs no waiter again; a waiter registered after abandoning is run at once.
TEST(Abandonment, TellsEachWaiterOnceEvenWhenItComesLate) {
  Abandonment gone;
  int early = 0, late = 0;
  gone.on_abandon([&] { ++early; });
  EXPECT_FALSE(gone.happened());
  gone.abandon();
  gone.abandon();
  EXPECT_TRUE(gone.happened());
  gone.on_abandon([&] { ++late; });
  EXPECT_EQ(early, 1);
  EXPECT_EQ(late, 1);
}

// Every request carries the page address and the key header unless the case removes or overrides
// them; piece() adds the four headers of a body sent in pieces.
TEST(CommandIntake, ReadsABodyOnlyFromTheChannelForACommandThatTakesIt) {
  CommandTable table;
  auto answer = [](const CommandCall&, Reply reply) { reply(CommandResult::value("null")); };
  table.add("app_version", answer);
  table.add("save_file", answer, Body::bytes);
  ChannelKey key("0123456789abcdef0123456789abcdef");
  const std::string own = "kernwell://localhost";
  using Headers = std::map<std::string, std::string>;
  const Headers channel{{"referer", "kernwell://localhost/app/shell.html"}, {kChannelKeyHeader, key.text()}};
  auto with = [&](Headers extra) {
    Headers h = channel;
    for (auto& [k, v] : extra) h[k] = v;
    return h;
  };
  // A 32-hex-digit body name of the shape admit_command accepts.
  const std::string body = "00112233445566778899aabbccddeeff";
  auto piece = [&](const char* offset, const char* length, const char* total) {
    return with({{kBodyIdHeader, body}, {kPieceOffsetHeader, offset}, {kBodyLengthHeader, length}, {kBodyTotalHeader, total}});
  };
  struct Case {
    const char* what;
    std::string name;
    Headers headers;
    std::optional<std::string> refused;
    uint64_t length;
    std::optional<Piece> piece = std::nullopt;
  } cases[] = {
      {"the channel, no body", "app_version", with({{kBodyLengthHeader, "0"}}), std::nullopt, 0},
      {"a file's first piece", "save_file", piece("0", "3", "10"), std::nullopt, 3, Piece{body, 0, 10}},
      {"its last piece", "save_file", piece("7", "3", "10"), std::nullopt, 3, Piece{body, 7, 10}},
      {"an empty file", "save_file", piece("0", "0", "0"), std::nullopt, 0, Piece{body, 0, 0}},
      {"a file's bytes given up half way", "save_file", piece("4", "0", "10"), std::nullopt, 0, Piece{body, 4, 10}},
      {"a piece of nothing to begin", "save_file", piece("0", "0", "10"), "the command's body could not be read", 0},
      {"a piece past the end", "save_file", piece("8", "3", "10"), "the command's body could not be read", 0},
      {"a piece too large", "save_file", piece("0", "16777217", "33554432"), "the command's body could not be read", 0},
      {"the largest piece", "save_file", piece("0", "16777216", "33554432"), std::nullopt, 16 << 20, Piece{body, 0, 32 << 20}},
      {"a body past the ceiling", "save_file", piece("0", "3", "1073741825"), "that file is too large: kernwell saves files of up to 1 GiB", 0},
      {"a body with no name", "save_file", with({{kPieceOffsetHeader, "0"}, {kBodyLengthHeader, "3"}, {kBodyTotalHeader, "3"}}), "the command's body could not be read", 0},
      {"a body named otherwise", "save_file", with({{kBodyIdHeader, "../x"}, {kPieceOffsetHeader, "0"}, {kBodyLengthHeader, "3"}, {kBodyTotalHeader, "3"}}), "the command's body could not be read", 0},
      {"a file's bytes whole", "save_file", with({{kBodyLengthHeader, "3"}}), "save_file takes the file's bytes", 0},
      {"no file at all", "save_file", with({{kBodyLengthHeader, "0"}}), std::nullopt, 0},
      {"bytes to a command that takes none", "app_version", piece("0", "3", "3"), "app_version takes no arguments", 0},
      {"bytes of nothing to a command that takes none", "app_version", piece("0", "0", "0"), std::nullopt, 0},
      {"a page's own fetch", "app_version", {{"referer", "kernwell://localhost/app/shell.html"}}, "kernwell takes commands only through its own channel", 0},
      {"a wrong key", "save_file", with({{kChannelKeyHeader, "0123456789abcdef0123456789abcdee"}, {kBodyLengthHeader, "3"}}),
       "kernwell takes commands only through its own channel", 0},
      {"an opaque frame", "app_version", with({{"origin", "null"}, {kBodyLengthHeader, "0"}}), "kernwell takes commands only from its own pages", 0},
      {"no length", "app_version", channel, "the command's body could not be read", 0},
      {"a body on a command that takes none", "app_version", with({{kBodyLengthHeader, "524288000"}}), "app_version takes no arguments", 0},
      {"an unknown command", "rm_rf", with({{kBodyLengthHeader, "0"}}), "unknown command rm_rf", 0},
  };
  // Each case checks the refusal text, the number of bytes to read, and, when present, which body
  // the piece belongs to, its offset and its total.
  for (const Case& c : cases) {
    Intake got = admit_command(table, key, own, c.name, c.headers);
    EXPECT_EQ(got.refused, c.refused) << c.what;
    EXPECT_EQ(got.length, c.length) << c.what;
    EXPECT_EQ(got.piece.has_value(), c.piece.has_value()) << c.what;
    if (got.piece && c.piece) {
      EXPECT_EQ(got.piece->body, c.piece->body) << c.what;
      EXPECT_EQ(got.piece->offset, c.piece->offset) << c.what;
      EXPECT_EQ(got.piece->total, c.piece->total) << c.what;
    }
  }
}
