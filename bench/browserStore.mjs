// The web edition's database file put straight into a page's browser store, as a stored file that
// the web edition opens on its next start.

/** Puts the file under "db:local" in the page's browser store (the page must be on the site's origin). */
export async function storeFile(page, bytes) {
  await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const db = await new Promise((done, failed) => {
      const open = indexedDB.open("quillbee", 1);
      open.onupgradeneeded = () => open.result.createObjectStore("kv");
      open.onsuccess = () => done(open.result);
      open.onerror = () => failed(open.error);
    });
    await new Promise((done, failed) => {
      const tx = db.transaction("kv", "readwrite");
      tx.objectStore("kv").put(bytes, "db:local");
      tx.oncomplete = done;
      tx.onerror = () => failed(tx.error);
    });
    db.close();
  }, Buffer.from(bytes).toString("base64"));
}
