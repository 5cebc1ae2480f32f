// window.alert and window.confirm as native message boxes.
(function () {
  'use strict';
  var invoke = window.__ORLUNE_BRIDGE__.invoke;
  window.alert = function (message) {
    invoke('plugin:dialog|message', { message: String(message) });
  };
  window.confirm = async function (message) {
    return invoke('plugin:dialog|confirm', { message: String(message) });
  };
})();
