// How the window closes without losing what the page has not saved yet: the first request asks the
// page to finish its saves, and the window closes when the page says it is done or when the wait
// runs out, whichever comes first. Kept free of GTK so the rules are tested on their own.
#pragma once

namespace quillbee::shell::window {

/** How long the page may take to finish its saves before the window closes anyway. */
inline constexpr unsigned kCloseWaitMs = 2000;

/** Who asked for the window to close. */
enum class CloseRequest {
  window,    // the title bar's close button (the window manager's delete request)
  shortcut,  // Ctrl+Q
  page,      // a controlling WebDriver session closing the view
  signal,    // SIGTERM or SIGINT
};

enum class CloseStep {
  none,      // nothing to do now
  ask_page,  // ask the page to finish its saves, and start the wait
  close,     // close the window now
};

class CloseSequence {
 public:
  /**
   * A request to close. The first one asks the page. While the page is finishing, a repeated signal
   * closes at once (a second Ctrl+C in a terminal means "now"); a second click or shortcut only
   * waits for the same answer, so that pressing twice loses nothing.
   */
  CloseStep request(CloseRequest who) {
    switch (phase_) {
      case Phase::open:
        phase_ = Phase::asking;
        return CloseStep::ask_page;
      case Phase::asking:
        if (who != CloseRequest::signal) return CloseStep::none;
        phase_ = Phase::closed;
        return CloseStep::close;
      case Phase::closed:
        return CloseStep::none;
    }
    return CloseStep::none;
  }

  /** The page answered (done, failed, or could not be asked): close, unless already closed. */
  CloseStep page_answered() { return finish(); }

  /** The wait ran out. */
  CloseStep wait_over() { return finish(); }

  bool closing() const { return phase_ != Phase::open; }

 private:
  enum class Phase { open, asking, closed };

  CloseStep finish() {
    if (phase_ != Phase::asking) return CloseStep::none;
    phase_ = Phase::closed;
    return CloseStep::close;
  }

  Phase phase_ = Phase::open;
};

}  // namespace quillbee::shell::window
