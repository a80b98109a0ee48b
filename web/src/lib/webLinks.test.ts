import { describe, expect, it } from "vitest";
import { webLink } from "./webLinks";

describe("webLink", () => {
  it.each([
    ["https://example.org/a?b=1", "https://example.org/a?b=1"],
    ["  HTTP://Example.org \n", "HTTP://Example.org"],
    ["\u00a0https://x.org\u2003", "https://x.org"],
    ["javascript:alert(1)", null],
    [" JavaScript:alert(1)", null],
    ["data:text/html,<script>alert(1)</script>", null],
    ["file:///etc/passwd", null],
    ["mailto:someone@example.org", null],
    ["blob:https://example.org/1234", null],
    ["https:example.org", null],
    ["//example.org", null],
    ["example.org", null],
    ["", null],
  ])("%j → %j", (text, expected) => {
    expect(webLink(text)).toBe(expected);
  });
});
