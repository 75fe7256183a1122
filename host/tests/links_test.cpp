#include <gtest/gtest.h>

#include <vector>

#include "links.h"

using namespace kernwell;

TEST(ExternalLinks, AreHandedOnParsedAndNormalised) {
  struct Case {
    const char* url;
    const char* opened;
  } cases[] = {
      {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d"},
      {"HTTPS://Example.COM", "https://example.com/"},
      {"https://example.com/a b", "https://example.com/a%20b"},
      {"  https://example.com/x\t\n ", "https://example.com/x"},
      {"https://example.com:443/", "https://example.com/"},
      {"http://example.com:80/", "http://example.com/"},
      {"http://example.com:8080/", "http://example.com:8080/"},
      {"https://example.com/a/./b/../c", "https://example.com/a/c"},
      {"https://example.com/a/%2e%2E/b", "https://example.com/b"},
      {"https://example.com/../../etc", "https://example.com/etc"},
      {"https:\\\\example.com\\a\\b", "https://example.com/a/b"},
      {"https:///example.com", "https://example.com/"},  // as browsers read it
      {"https://example.com/\"<x>`?q=\"'<>#f \"", "https://example.com/%22%3Cx%3E%60?q=%22%27%3C%3E#f%20%22"},
      {"https://example.com/caf\xC3\xA9", "https://example.com/caf%C3%A9"},
      {"https://example.com/100%", "https://example.com/100%25"},
      {"https://example.com/a%20b", "https://example.com/a%20b"},  // escapes stay as they are
      {"https://b\xC3\xBC" "cher.example/", "https://xn--bcher-kva.example/"},
      {"https://user:pa ss@example.com/", "https://user:pa%20ss@example.com/"},
      {"https://[::1]:8443/x", "https://[::1]:8443/x"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"MAILTO:a@b.c?subject=Hi there&body=x", "mailto:a@b.c?subject=Hi%20there&body=x"},
      {"mailto:a@b.c?attach=/etc/passwd", "mailto:a@b.c"},
      {"mailto:a@b.c?subject=x&Attachment=%2Fhome%2Fme%2F.ssh%2Fid_rsa&body=y", "mailto:a@b.c?subject=x&body=y"},
      {"mailto:a@b.c?%61ttach=/etc/passwd&ATTACH=~/x&cc=d@e.f", "mailto:a@b.c?cc=d@e.f"},
      {"mailto:a@b.c?attachments=kept", "mailto:a@b.c?attachments=kept"},
      // A mail link has no fragment: nothing hides behind a "#".
      {"mailto:a@b.c#&attach=/etc/passwd", "mailto:a@b.c%23&attach=/etc/passwd"},
      {"mailto:a@b.c?subject=x#&attach=/etc/passwd", "mailto:a@b.c?subject=x%23"},
      {"mailto:a@b.c?subject=x#y&body=z", "mailto:a@b.c?subject=x%23y&body=z"},
      {"mailto:?to=a@b.c#&attachment=~/.ssh/id_rsa", "mailto:?to=a@b.c%23"},
      // Nor behind a control or a space in the field's name.
      {"mailto:a@b.c?attach%00=/etc/passwd&subject=s", "mailto:a@b.c?subject=s"},
      {"mailto:a@b.c?%00attach=/etc/passwd", "mailto:a@b.c"},
      {"mailto:a@b.c?at%09tach=/etc/passwd", "mailto:a@b.c"},
      {"mailto:a@b.c?attach%20%0A=x&ATTACH%7F=y", "mailto:a@b.c"},
  };
  for (const Case& c : cases) {
    ExternalLink link = normalize_external_link(c.url);
    EXPECT_TRUE(link.ok) << c.url << ": " << link.text;
    EXPECT_EQ(link.text, c.opened) << c.url;
  }
}

TEST(ExternalLinks, OnlyWebAndMailLinksLeave) {
  struct Case {
    const char* url;
    const char* message;
  } cases[] = {
      {"javascript:alert(1)", "only web and mail links open outside kernwell"},
      {"file:///home/me/font.otf", "only web and mail links open outside kernwell"},
      {"kernwell://localhost/app/", "only web and mail links open outside kernwell"},
      {"tel:+441234", "only web and mail links open outside kernwell"},
      {"example.com", "not a link"},
      {"", "not a link"},
      {"nowhere", "not a link"},
      {"https:", "not a link"},
      {"https://", "not a link"},
      {"https://@/x", "not a link"},
      {"https://exa mple.com", "not a link"},
      {"https://exa%20mple.com/", "not a link"},
      {"https://a<b.example/", "not a link"},
      {"https://example.com:99999/", "not a link"},
      {"https://example.com:8o/", "not a link"},
      {"https://[::1/", "not a link"},
      // A NUL would end an international host early when it is converted.
      {"https://b\xC3\xBC%00.evil.example/", "not a link"},
      {"https://b\xC3\xBC" "cher%00x.example/", "not a link"},
      {"https://b\xC3\xBC" "cher%0A.example/", "not a link"},
      {"https://example%00.com/", "not a link"},
  };
  for (const Case& c : cases) {
    ExternalLink link = normalize_external_link(c.url);
    EXPECT_FALSE(link.ok) << c.url << " opened as " << link.text;
    EXPECT_EQ(link.text, c.message) << c.url;
  }
  // The link watcher also hands phone links on.
  EXPECT_EQ(normalize_external_link("tel:+44 1234", true).text, "tel:+44%201234");
}

TEST(LinkRateLimiter, OpensAFewLinksASecondWhoeverAsks) {
  using namespace std::chrono_literals;
  LinkRateLimiter limiter;
  auto t = LinkRateLimiter::Clock::time_point{} + 100s;
  int opened = 0;
  for (int i = 0; i < 10; ++i) opened += limiter.admit(t + i * 100ms);  // ten in about a second
  EXPECT_EQ(opened, static_cast<int>(kLinksPerSecond));
  EXPECT_FALSE(limiter.admit(t + 999ms));
  EXPECT_TRUE(limiter.admit(t + 1000ms));   // a second after the first, one more
  EXPECT_FALSE(limiter.admit(t + 1050ms));
  // Links spread out all open.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(limiter.admit(t + 10s + i * 400ms)) << i;
}

TEST(UserActivation, OneInputOpensOneLinkWithinTheEnginesWindow) {
  using namespace std::chrono_literals;
  auto t = UserActivation::Clock::time_point{} + 100s;
  struct Case {
    const char* what;
    std::vector<std::chrono::milliseconds> inputs;  // after t
    std::vector<std::chrono::milliseconds> asks;    // after t
    std::vector<bool> opened;
  } cases[] = {
      {"no input at all", {}, {0ms, 10s}, {false, false}},
      {"a click, then the link", {0ms}, {20ms}, {true}},
      {"one click, three links", {0ms}, {20ms, 30ms, 40ms}, {true, false, false}},
      {"the engine's five seconds", {0ms}, {5000ms}, {true}},
      {"too late", {0ms}, {5001ms}, {false}},
      {"a second click, a second link", {0ms, 100ms}, {50ms, 150ms}, {true, true}},
  };
  for (const Case& c : cases) {
    UserActivation activation;
    std::vector<bool> opened;
    size_t next_input = 0;
    for (auto ask : c.asks) {
      while (next_input < c.inputs.size() && c.inputs[next_input] <= ask) activation.note_input(t + c.inputs[next_input++]);
      opened.push_back(activation.consume(t + ask));
    }
    EXPECT_EQ(opened, c.opened) << c.what;
  }
}
