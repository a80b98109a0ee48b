// Marks the visitor's own card. It reads the browser's own description of itself and sends nothing.
(function () {
  "use strict";

  /** "ios", "windows", "linux" or null, from the user-agent text and the touch points. */
  function platformOf(userAgent, maxTouchPoints) {
    if (/iPhone|iPad|iPod/.test(userAgent)) return "ios";
    // An iPad asks for the desktop site and says it is a Mac; a Mac has no touch screen.
    if (/Macintosh/.test(userAgent) && maxTouchPoints > 1) return "ios";
    if (/Windows/.test(userAgent)) return "windows";
    if (/Android/.test(userAgent)) return null;
    if (/Linux|X11|CrOS/.test(userAgent)) return /CrOS/.test(userAgent) ? null : "linux";
    return null;
  }

  var mine = platformOf(navigator.userAgent || "", navigator.maxTouchPoints || 0);
  var card = mine && document.getElementById(mine);
  if (card) {
    card.classList.add("mine");
    var tag = card.querySelector(".tag");
    if (tag) tag.hidden = false;
  }
})();
