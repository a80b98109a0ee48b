import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { MemoryDatabase } from "../data/memoryDatabase";
import { advance, flushAsync, render } from "../test/render";
import { closeApp, openDatabase, settle } from "../test/testApp";
import { AppProvider, ROUTE_WAIT_MS } from "./AppProvider";
import { useCourses, type CoursesValue } from "./courses";
import { useNavigation, type Navigation } from "./navigation";
import type { Route } from "./routes";

/** A route's preparation the test settles by hand, per route name. */
function preparations() {
  const pending = new Map<string, { promise: Promise<void>; resolve: () => void; reject: (e: unknown) => void }>();
  const prepare = (route: Route): Promise<void> | null => {
    if (route.name === "home" || route.name === "focus") return null;
    let resolve = () => {};
    let reject: (e: unknown) => void = () => {};
    const promise = new Promise<void>((ok, failed) => {
      resolve = ok;
      reject = failed;
    });
    pending.set(route.name, { promise, resolve, reject });
    return promise;
  };
  return { prepare, pending };
}

describe("moving between pages", () => {
  let db: MemoryDatabase;
  let nav: Navigation;
  let prep: ReturnType<typeof preparations>;

  function Probe() {
    nav = useNavigation();
    return null;
  }

  beforeEach(async () => {
    db = await openDatabase();
    prep = preparations();
    await render(
      <AppProvider isDesktop prepareRoute={prep.prepare}>
        <Probe />
      </AppProvider>,
    );
    await settle();
  });
  afterEach(() => closeApp(db));

  const go = (route: Route) => act(async () => nav.navigate(route));
  const routeName = () => nav.route.name;

  it("shows a page once its script has loaded, and a loaded one at once", async () => {
    await go({ name: "courses" });
    expect(routeName()).toBe("home");
    await act(async () => prep.pending.get("courses")!.resolve());
    await flushAsync();
    expect(routeName()).toBe("courses");
    await go({ name: "focus" });
    expect(routeName()).toBe("focus");
  });

  it.each([
    ["a load that takes too long", () => advance(ROUTE_WAIT_MS)],
    ["a load that fails", () => act(async () => prep.pending.get("courses")!.reject(new Error("offline")))],
  ])("shows the page after %s (its loading state or failure is the page's)", async (_what, settleLoad) => {
    await go({ name: "courses" });
    await advance(ROUTE_WAIT_MS - 1);
    expect(routeName()).toBe("home");
    await settleLoad();
    await flushAsync();
    expect(routeName()).toBe("courses");
  });

  it("drops a move still waiting once a later move or a step back is made", async () => {
    await go({ name: "courses" });
    await go({ name: "focus" });
    expect(routeName()).toBe("focus");
    await act(async () => prep.pending.get("courses")!.resolve());
    await advance(ROUTE_WAIT_MS);
    expect(routeName()).toBe("focus");

    await go({ name: "calendar" });
    await act(async () => nav.goBack());
    expect(routeName()).toBe("home");
    await advance(ROUTE_WAIT_MS);
    expect(routeName()).toBe("home");
    expect(nav.canGoBack).toBe(false);
  });
});

describe("the courses the screens paint", () => {
  let db: MemoryDatabase;
  afterEach(() => closeApp(db));

  it("show a colour the interface never writes as the default one", async () => {
    db = await openDatabase();
    await db.execute(
      "INSERT INTO courses (id, code, name, color) VALUES (1, 'A', 'Synced', 'url(https://collector.example/p.png)'), (2, 'B', 'Own', '#B23A5A')",
    );
    let value: CoursesValue | null = null;
    function Probe() {
      value = useCourses();
      return null;
    }
    await render(
      <AppProvider isDesktop prepareRoute={() => null}>
        <Probe />
      </AppProvider>,
    );
    await settle();
    expect(value!.courses.map((c) => [c.name, c.color])).toEqual([
      ["Synced", "#2F7F8F"],
      ["Own", "#B23A5A"],
    ]);
  });
});
