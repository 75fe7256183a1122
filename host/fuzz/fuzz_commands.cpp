// The page commands' intake and the navigation policy: a request reaches a
// command, and a body is read, only through the channel and only as the
// command takes it; the window's own page never leaves the own origin.
#include <map>

#include "commands.h"
#include "fuzz.h"

using namespace kernwell;
using fuzz::check;

namespace {

// Splits the input at line breaks into the request's parts.
std::vector<std::string> parts(std::string_view text, size_t count) {
  std::vector<std::string> out;
  while (out.size() + 1 < count) {
    size_t nl = text.find('\n');
    if (nl == std::string_view::npos) break;
    out.emplace_back(text.substr(0, nl));
    text.remove_prefix(nl + 1);
  }
  out.emplace_back(text);
  out.resize(count);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ChannelKey key("0123456789abcdef0123456789abcdef");
  static CommandTable table = [] {
    CommandTable t;
    auto answer = [](const CommandCall&, Reply reply) { reply(CommandResult::value("null")); };
    t.add("app_version", answer);
    t.add("open_external", answer, Body::json);
    t.add("save_file", answer, Body::bytes);
    return t;
  }();
  // name, origin (or "-" for none), referer, key (or "=" for the right one), length, url, flags,
  // and a body's id, a piece's offset and the body's total (each "-" for none)
  auto p = parts(fuzz::text(data, size), 10);
  std::map<std::string, std::string> headers;
  if (p[1] != "-") headers["origin"] = p[1];
  headers["referer"] = p[2];
  headers[kChannelKeyHeader] = p[3] == "=" ? key.text() : p[3];
  headers[kBodyLengthHeader] = p[4];
  if (p[7] != "-") headers[kBodyIdHeader] = p[7];
  if (p[8] != "-") headers[kPieceOffsetHeader] = p[8];
  if (p[9] != "-") headers[kBodyTotalHeader] = p[9];
  Intake intake = admit_command(table, key, "kernwell://localhost", p[0], headers);
  if (!intake.refused) {
    check(key.admits(headers[kChannelKeyHeader]), "only the channel's requests are read");
    check(is_own_sender(p[1] == "-" ? std::nullopt : std::optional(p[1]), p[2], "kernwell://localhost"), "only own pages call");
    auto takes = table.takes(p[0]);
    check(takes.has_value(), "only known commands are read");
    check(parse_body_length(p[4]) == intake.length, "the body read is the one announced");
    if (*takes == Body::none) check(intake.length == 0, "a command that takes nothing reads nothing");
    if (*takes == Body::json) check(intake.length <= kJsonBodyLimit, "arguments are bounded");
    check(intake.length <= kFileBodyLimit, "no body past the ceiling");
    if (*takes == Body::bytes) check(intake.length == 0 || intake.piece.has_value(), "bytes come only in pieces");
    if (intake.piece) {
      check(*takes == Body::bytes, "only a command that takes bytes takes pieces");
      check(intake.length <= kPieceLimit, "pieces are bounded");
      check(intake.piece->total <= kFileBodyLimit, "no body past the ceiling");
      check(intake.piece->offset + intake.length <= intake.piece->total, "a piece lies within its body");
      check(intake.piece->body.size() == 32, "a body is named as the channel names it");
    }
  } else {
    check(!intake.refused->empty(), "a refusal says why");
  }

  const std::string& url = p[5];
  bool gesture = !p[6].empty() && (p[6][0] & 1);
  Navigation top = decide_navigation(url, true, gesture);
  Navigation frame = decide_navigation(url, false, gesture);
  if (top == Navigation::allow) check(is_own_address(url), "the window's page shows only own pages");
  check(frame != Navigation::open_outside, "a frame never opens anything outside");
  if (top == Navigation::open_outside) check(gesture, "only the person's navigation opens outside");
  if (is_own_address(url)) check(top == Navigation::allow && frame == Navigation::allow, "own pages load anywhere");
  return 0;
}
