// Page side of the command channel, injected at document start into the top frame, before any
// page script runs. Everything it needs from the page's globals is taken here, while they are
// still the engine's own, so later page scripts cannot intercept the invoke key by replacing
// fetch, JSON or Object.prototype members. The key lives only in this closure.
(function () {
  'use strict';
  var INVOKE_KEY = __ORLUNE_INVOKE_KEY__;
  var IPC_URL = 'orlune-ipc://localhost/';
  var HANDLER = 'orlune';
  var KEY_MEMBER = '__orlune_invoke_key';
  var TO_IPC = '__ORLUNE_TO_IPC__';

  var win = window;
  var create = Object.create;
  var defineProperty = Object.defineProperty;
  var freeze = Object.freeze;
  var keys = Object.keys;
  var fromEntries = Object.fromEntries;
  var apply = Reflect.apply;
  // fn -> function (self, ...args) { return fn.call(self, ...args) }, bound now, so that no
  // later change of Function.prototype reaches it. A call's promise steps go through it: there it
  // costs the engine less than Reflect.apply with an argument array (Headers.prototype.get, which
  // is cheaper with apply, stays with it).
  var callFn = Function.prototype.call;
  var bindFn = Function.prototype.bind;
  function uncurry(fn) {
    return apply(bindFn, callFn, [fn]);
  }
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var encode = encodeURIComponent;
  var isView = ArrayBuffer.isView;
  var isArray = Array.isArray;
  var arrayFrom = Array.from;
  var ArrayBufferCtor = ArrayBuffer;
  var Uint8ArrayCtor = Uint8Array;
  var Uint32ArrayCtor = Uint32Array;
  var MapCtor = Map;
  var PromiseCtor = Promise;
  var then = uncurry(Promise.prototype.then);
  var headersGet = Headers.prototype.get;
  var responseArrayBuffer = uncurry(Response.prototype.arrayBuffer);
  var responseText = uncurry(Response.prototype.text);
  var responseHeaders = uncurry(Object.getOwnPropertyDescriptor(Response.prototype, 'headers').get);
  var decoder = new TextDecoder();
  var decode = TextDecoder.prototype.decode;
  var cryptoObj = win.crypto;
  var getRandomValues = uncurry(Crypto.prototype.getRandomValues);
  var fetchFn = typeof win.fetch === 'function' ? uncurry(win.fetch) : null;
  var setIntervalFn = win.setInterval;
  var clearIntervalFn = win.clearInterval;
  var consoleObj = win.console;
  var warn = consoleObj.warn;
  var error = consoleObj.error;
  var pushFn = Array.prototype.push;
  var shiftFn = Array.prototype.shift;

  var postMessageFn = null;
  var postTarget = null;
  function findMessageHandler() {
    if (postTarget) return true;
    var wk = win.webkit;
    var handlers = wk && wk.messageHandlers;
    var handler = handlers && handlers[HANDLER];
    if (handler && typeof handler.postMessage === 'function') {
      postTarget = handler;
      postMessageFn = handler.postMessage;
      return true;
    }
    return false;
  }
  findMessageHandler();

  var ipcBlocked = false;
  var callbacks = create(null);

  // Drawn from the cryptographic generator in batches rather than one buffer and call per id.
  var ids = new Uint32ArrayCtor(64);
  var nextId = ids.length;
  function randomId() {
    if (nextId === ids.length) {
      getRandomValues(cryptoObj, ids);
      nextId = 0;
    }
    return ids[nextId++];
  }

  // Two one-shot callbacks per call; whichever runs first removes the other.
  function register(fn) {
    var id;
    do { id = randomId(); } while (callbacks[id] !== undefined);
    callbacks[id] = fn;
    return id;
  }
  function runCallback(id, value) {
    var fn = callbacks[id];
    if (fn === undefined) {
      apply(warn, consoleObj, ['[orlune] no callback for id ' + id + '; the page may have been reloaded']);
      return;
    }
    fn(value);
  }

  function replacer(_key, value) {
    if (value instanceof MapCtor) return fromEntries(value);
    if (value instanceof Uint8ArrayCtor) return arrayFrom(value);
    if (value instanceof ArrayBufferCtor) return arrayFrom(new Uint8ArrayCtor(value));
    if (value !== null && typeof value === 'object' && typeof value[TO_IPC] === 'function') {
      return value[TO_IPC]();
    }
    return value;
  }

  function isRaw(args) {
    return args instanceof ArrayBufferCtor || isView(args) || isArray(args);
  }

  function sendIpc(call) {
    var raw = isRaw(call.args);
    var body;
    if (!raw) {
      body = stringify(call.args, replacer);
    } else if (isArray(call.args)) {
      // A plain array means byte values; as a fetch body it would become the text "1,2,3".
      body = new Uint8ArrayCtor(call.args);
    } else {
      body = call.args;
    }
    var headers = create(null);
    var custom = call.options && call.options.headers;
    if (custom) {
      var names = custom instanceof MapCtor ? arrayFrom(custom.keys()) : keys(custom);
      for (var i = 0; i < names.length; i++) {
        var v = custom instanceof MapCtor ? custom.get(names[i]) : custom[names[i]];
        headers[names[i]] = '' + v;
      }
    }
    headers['Content-Type'] = raw ? 'application/octet-stream' : 'application/json';
    headers['Orlune-Callback'] = '' + call.callback;
    headers['Orlune-Error'] = '' + call.error;
    headers['Orlune-Invoke-Key'] = INVOKE_KEY;
    var init = create(null);
    init.method = 'POST';
    init.body = body;
    init.headers = headers;
    var request = fetchFn(win, IPC_URL + encode(call.cmd), init);
    then(request, function (response) {
      var h = responseHeaders(response);
      var id = apply(headersGet, h, ['Orlune-Response-Status']) === 'ok' ? call.callback : call.error;
      var type = apply(headersGet, h, ['Content-Type']) || '';
      var failed = function (e) { runCallback(call.error, '' + e); };
      if (type === 'application/json') {
        // Parsed in the same step as the read: one promise fewer per call.
        then(responseText(response), function (t) {
          var value;
          try {
            value = parse(t);
          } catch (e) {
            failed(e);
            return;
          }
          runCallback(id, value);
        }, failed);
      } else {
        var reading = type === 'text/plain' ? responseText(response) : responseArrayBuffer(response);
        then(reading, function (value) { runCallback(id, value); }, failed);
      }
    }, function () {
      apply(warn, consoleObj, ['IPC custom protocol failed, Orlune will now use the postMessage interface instead']);
      ipcBlocked = true;
      sendPosted(call);
    });
  }

  function sendPosted(call) {
    var options = create(null);
    if (call.options) {
      var names = keys(call.options);
      for (var i = 0; i < names.length; i++) options[names[i]] = call.options[names[i]];
    }
    options.customProtocolIpcBlocked = true;
    var payload = isRaw(call.args) ? arrayFrom(isView(call.args) || isArray(call.args) ? call.args : new Uint8ArrayCtor(call.args)) : call.args;
    // The key is spliced in as text, so no page-visible object ever holds it.
    var text = '{"cmd":' + stringify(call.cmd) + ',"callback":' + call.callback +
      ',"error":' + call.error + ',"payload":' + (stringify(payload, replacer) || '{}') +
      ',"options":' + stringify(options, replacer) + ',"' + KEY_MEMBER + '":' + stringify(INVOKE_KEY) + '}';
    var reply = apply(postMessageFn, postTarget, [text]);
    then(reply, function (answer) {
      var a = parse(answer);
      if (a.console_error !== undefined) {
        apply(error, consoleObj, [a.console_error]);
        return;
      }
      runCallback(a.ok ? call.callback : call.error, a.bytes !== undefined ? a.bytes : a.value);
    }, function (e) {
      apply(error, consoleObj, ['' + e]);
    });
  }

  function transportReady() {
    return fetchFn !== null || findMessageHandler();
  }

  function send(call) {
    if (ipcBlocked || fetchFn === null) sendPosted(call);
    else sendIpc(call);
  }

  // Calls made before a transport exists wait here and go out in order once one does.
  var queue = [];
  var timer = null;
  function flush() {
    if (!transportReady()) return;
    apply(clearIntervalFn, win, [timer]);
    timer = null;
    while (queue.length) send(apply(shiftFn, queue, []));
  }

  function invoke(cmd, args, options) {
    if (args === undefined) args = {};
    return new PromiseCtor(function (resolve, reject) {
      var call = { cmd: cmd, args: args, options: options, callback: 0, error: 0 };
      call.callback = register(function (value) { delete callbacks[call.error]; delete callbacks[call.callback]; resolve(value); });
      call.error = register(function (value) { delete callbacks[call.callback]; delete callbacks[call.error]; reject(value); });
      if (transportReady() && queue.length === 0) {
        send(call);
        return;
      }
      apply(pushFn, queue, [call]);
      if (timer === null) timer = apply(setIntervalFn, win, [flush, 50]);
    });
  }

  defineProperty(win, '__ORLUNE_BRIDGE__', {
    value: freeze({ invoke: invoke }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
