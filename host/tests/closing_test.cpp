/*
 * Feeds Closing sequences of requests and settles and checks the step each call returns. The cases
 * show the rules: a first request asks the pages, a second request or an at-once request closes,
 * the first settle after asking closes, and anything after a close, or a settle before any
 * request, yields none.
 */
#include <gtest/gtest.h>

#include <vector>

#include "closing.h"

using namespace kernwell;
using Step = Closing::Step;

namespace {

// request_at_once stands for request(true), settled for settled().
enum class Event { request, request_at_once, settled };

struct Case {
  const char* name;
  std::vector<Event> events;
  std::vector<Step> steps;
};

}  // namespace

TEST(Closing, EachRequestAndAnswerLeadsToOneClose) {
  const Case cases[] = {
      {"pages answer", {Event::request, Event::settled}, {Step::ask_pages, Step::close}},
      {"second request while asking", {Event::request, Event::request}, {Step::ask_pages, Step::close}},
      {"answer after a second request", {Event::request, Event::request, Event::settled},
       {Step::ask_pages, Step::close, Step::none}},
      {"bound and late answer", {Event::request, Event::settled, Event::settled},
       {Step::ask_pages, Step::close, Step::none}},
      {"requests after closing", {Event::request, Event::settled, Event::request, Event::request},
       {Step::ask_pages, Step::close, Step::none, Step::none}},
      {"answer before any request", {Event::settled, Event::request}, {Step::none, Step::ask_pages}},
      {"at once", {Event::request_at_once, Event::settled, Event::request}, {Step::close, Step::none, Step::none}},
      {"at once while asking", {Event::request, Event::request_at_once, Event::settled},
       {Step::ask_pages, Step::close, Step::none}},
  };
  // A fresh Closing for each case, so no state carries over from one to the next.
  for (const Case& c : cases) {
    Closing closing;
    std::vector<Step> steps;
    for (Event e : c.events)
      steps.push_back(e == Event::settled ? closing.settled() : closing.request(e == Event::request_at_once));
    EXPECT_EQ(steps, c.steps) << c.name;
    int closes = 0;
    for (Step s : steps) closes += s == Step::close;
    // closed() must be true exactly when the sequence produced its single close.
    EXPECT_EQ(closing.closed(), closes == 1) << c.name;
    EXPECT_LE(closes, 1) << c.name;
  }
}
