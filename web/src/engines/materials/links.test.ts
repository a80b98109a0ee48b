import { describe, expect, it } from "vitest";
import { isWebAddress, linkTitle } from "./links";

describe("isWebAddress", () => {
  it.each([
    ["https://example.com", true],
    ["  http://uni.edu/course?id=4  ", true],
    ["HTTPS://EXAMPLE.COM", true],
    ["https://localhost", false],
    ["https://exa mple.com", false],
    ["https://example.", false],
    ["example.com", false],
    ["ftp://example.com", false],
    ["javascript:alert(1)//.x", false],
    ["https://", false],
    ["", false],
  ])("%j → %s", (text, valid) => {
    expect(isWebAddress(text)).toBe(valid);
  });
});

describe("linkTitle", () => {
  it.each([
    ["https://www.example.com/week-4", "example.com/week-4"],
    ["http://example.com", "example.com"],
    ["  https://docs.uni.edu/a  ", "docs.uni.edu/a"],
    ["https://example.com/www.x", "example.com/www.x"],
    ["https://www." + "a".repeat(100) + ".com", "a".repeat(80)],
  ])("%j → %j", (address, title) => {
    expect(linkTitle(address)).toBe(title);
  });
});
