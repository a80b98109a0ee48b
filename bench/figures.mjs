// What the page benchmarks share: their command-line options, the median of their runs, and the
// wait for a page to stand still before a timed span.

/** The value after `name` on the command line, or `fallback`. */
export const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

/**
 * Resolves once the page that is open has finished sliding in. A click waits for its element to
 * stand still, with pauses of up to half a second between its tries, and that wait is Playwright's,
 * not the page's: every timed span starts once nothing moves.
 */
export function pageSettled(page, timeout) {
  return page.waitForFunction(
    () => {
      const scroll = document.querySelector(".page-scroll");
      if (!scroll) return true;
      const style = getComputedStyle(scroll);
      return style.opacity === "1" && (style.transform === "none" || style.transform === "matrix(1, 0, 0, 1, 0, 0)");
    },
    null,
    { polling: "raf", timeout },
  );
}

/**
 * The benchmark's last line: which cases did not reach their end (and a failing exit status, which
 * the quick mode in the test command relies on), or that every case did.
 */
export function reportEnd(broken, quick) {
  if (broken.length > 0) {
    console.log(`${broken.length} case(s) did not reach their end: ${broken.join(", ")}`);
    process.exitCode = 1;
  } else {
    console.log(`every case reached its end${quick ? " (quick mode: one run each on small data)" : ""}`);
  }
}
