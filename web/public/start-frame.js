// Runs before the page's first paint (a plain script in app.html's head). It puts back on the document
// what the application applied at its last start in this data (its theme, accent, text size and
// motion setting, and the classes of its edition and title bar), so the frame the page paints first has the user's look, and says whether that
// start showed the application itself: only then is the frame (the sidebar and Home's skeleton)
// shown, as a first start opens on the onboarding instead. The application writes this record
// (src/app/startFrame.ts) and replaces whatever is here with the settings once they load.
(function () {
  var record;
  try {
    record = JSON.parse(window.localStorage.getItem("quillbee.start-frame") || "null");
  } catch (e) {
    return;
  }
  if (!record || typeof record !== "object") return;
  var root = document.documentElement;
  var attributes = record.attributes || {};
  for (var name in attributes) {
    if (/^data-[a-z-]+$/.test(name) && typeof attributes[name] === "string") root.setAttribute(name, attributes[name]);
  }
  var classes = Array.isArray(record.classes) ? record.classes : [];
  for (var i = 0; i < classes.length; i++) {
    if (typeof classes[i] === "string" && /^[a-z-]+$/.test(classes[i])) root.classList.add(classes[i]);
  }
  var properties = record.properties || {};
  for (var property in properties) {
    if (/^--[a-z-]+$/.test(property) && typeof properties[property] === "string") root.style.setProperty(property, properties[property]);
  }
  if (record.shell === true) root.setAttribute("data-start-frame", "shell");
})();
