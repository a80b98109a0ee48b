import { describe, expect, it } from "vitest";
import { fillSiteLinks, robotsTxt, siteFromEnv } from "./webEdition.ts";

describe("the website's address in the build", () => {
  it.each([
    [{ VITE_QUILLBEE_SITE: "https://quillbee.example/" }, "https://quillbee.example"],
    [{ VITE_QUILLBEE_SITE: "" }, null],
    [{}, null],
    [{ VITE_QUILLBEE_SITE: "quillbee.example" }, null],
    // the old second setting is not read: one setting names the site
    [{ VITE_SITE_URL: "https://quillbee.example" }, null],
  ])("reads %j as %s", (env, site) => expect(siteFromEnv(env)).toBe(site));

  it("names the sitemap by its full address, or none at all without the site", () => {
    expect(robotsTxt("https://quillbee.example")).toContain("\nSitemap: https://quillbee.example/sitemap.xml\n");
    const bare = robotsTxt(null);
    expect(bare).not.toContain("Sitemap");
    expect(bare).toContain("Disallow: /oauth/");
  });

  it("fills the pages' absolute links, or leaves them out rather than making them relative", () => {
    const html = '<head>\n  <link rel="canonical" href="%VITE_QUILLBEE_SITE%/app" />\n  <title>Quillbee</title>\n</head>';
    expect(fillSiteLinks(html, "https://quillbee.example")).toContain('href="https://quillbee.example/app"');
    expect(fillSiteLinks(html, null)).toBe("<head>\n  <title>Quillbee</title>\n</head>");
  });
});
