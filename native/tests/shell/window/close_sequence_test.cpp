// Closing the window waits once for the page's saves, and never twice, and never for ever.
#include "shell/window/close_sequence.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillbee::shell::window {
namespace {

// Replays lists of events against the close logic and compares the step returned for each one. The
// logic moves from idle to waiting for the page to closed: a first request of any kind asks the
// page, and its answer or the end of the wait closes the window. While waiting, another click or
// shortcut adds nothing, but a signal closes at once. No clock or window takes part, since the end
// of the wait is just another event.
enum class Event { window, shortcut, page, signal, answered, wait_over };

// Each call starts with a new sequence, so cases cannot affect one another. One step is recorded
// per event, including none, which keeps both lists the same length.
std::vector<CloseStep> run(const std::vector<Event>& events) {
  CloseSequence sequence;
  std::vector<CloseStep> steps;
  for (Event e : events) {
    switch (e) {
      case Event::window: steps.push_back(sequence.request(CloseRequest::window)); break;
      case Event::shortcut: steps.push_back(sequence.request(CloseRequest::shortcut)); break;
      case Event::page: steps.push_back(sequence.request(CloseRequest::page)); break;
      case Event::signal: steps.push_back(sequence.request(CloseRequest::signal)); break;
      case Event::answered: steps.push_back(sequence.page_answered()); break;
      case Event::wait_over: steps.push_back(sequence.wait_over()); break;
    }
  }
  return steps;
}

TEST(CloseSequence, StepsForEachOrderOfEvents) {
  using S = CloseStep;
  struct Case {
    const char* what;
    std::vector<Event> events;
    std::vector<CloseStep> steps;
  };
  // In the second click case, the first request gives ask_page, the next two give none because the
  // question is already out, and the answer gives close. In the last case, an early answer and an
  // early end of the wait leave the sequence idle, so the click after them still asks the page.
  const Case cases[] = {
      {"close button, page answers", {Event::window, Event::answered}, {S::ask_page, S::close}},
      {"shortcut, page never answers", {Event::shortcut, Event::wait_over}, {S::ask_page, S::close}},
      {"signal, page answers", {Event::signal, Event::answered}, {S::ask_page, S::close}},
      {"driver closes the view", {Event::page, Event::answered}, {S::ask_page, S::close}},
      {"answer after the wait ran out", {Event::window, Event::wait_over, Event::answered},
       {S::ask_page, S::close, S::none}},
      {"wait runs out after the answer", {Event::window, Event::answered, Event::wait_over},
       {S::ask_page, S::close, S::none}},
      {"second click waits for the same answer",
       {Event::window, Event::window, Event::shortcut, Event::answered},
       {S::ask_page, S::none, S::none, S::close}},
      {"second signal closes at once", {Event::signal, Event::signal, Event::answered},
       {S::ask_page, S::close, S::none}},
      {"signal after a click closes at once", {Event::window, Event::signal},
       {S::ask_page, S::close}},
      {"requests after closing do nothing", {Event::window, Event::answered, Event::signal, Event::window},
       {S::ask_page, S::close, S::none, S::none}},
      {"an answer nobody asked for does nothing", {Event::answered, Event::wait_over, Event::window},
       {S::none, S::none, S::ask_page}},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.events), c.steps) << c.what;
}

}  // namespace
}  // namespace quillbee::shell::window
