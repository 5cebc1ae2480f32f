// Sends clicks on links that should leave the application to the system's default handler:
// a link with target "_blank", or any link clicked with Ctrl or Shift held, whose protocol is
// http, https, mailto or tel. Everything else is left to the web view.
(function () {
  'use strict';
  var invoke = window.__ORLUNE_BRIDGE__.invoke;
  var OPEN = { 'http:': 1, 'https:': 1, 'mailto:': 1, 'tel:': 1 };
  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var path = e.composedPath();
    var a = null;
    for (var i = 0; i < path.length; i++) {
      var n = path[i];
      if (n && typeof n.nodeName === 'string' && n.nodeName.toUpperCase() === 'A') { a = n; break; }
    }
    if (!a || !a.href || (a.target !== '_blank' && !e.ctrlKey && !e.shiftKey)) return;
    var url;
    try { url = new URL(a.href); } catch (_) { return; }
    if (!OPEN[url.protocol]) return;
    e.preventDefault();
    invoke('plugin:opener|open_url', { url: url });
  });
})();
