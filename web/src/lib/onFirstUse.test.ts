import { describe, expect, it } from "vitest";
import { onFirstUse } from "./onFirstUse";

describe("a value made on first use", () => {
  it("is made only when first asked for, and once", () => {
    let made = 0;
    const value = onFirstUse(() => ({ n: ++made }));
    expect(made).toBe(0);
    const first = value();
    expect(value()).toBe(first);
    expect(made).toBe(1);
  });

  it("keeps a value that is undefined without making it again", () => {
    let made = 0;
    const value = onFirstUse(() => {
      made += 1;
      return undefined;
    });
    value();
    value();
    expect(made).toBe(1);
  });
});
