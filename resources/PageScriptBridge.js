// The page's half of the script bridge, injected by the client into the service's pages.
//
// For pages:
//   PageScriptBridge.callHandler(name, data, function (answer) {...})  calls a native handler
//   PageScriptBridge.send(data, function (answer) {...})                 the native default one
//   PageScriptBridge.registerHandler(name, function (data, answer) {...}) for native calls
//   PageScriptBridge.init(function (data, answer) {...})                 the page's default one
// A page that loads before the bridge is injected waits for the document event
// "PageScriptBridgeReady".
//
// For the client: _fetchQueue() hands over what the page has queued, as JSON text, and
// _handleMessageFromObjC(text) takes one message. The page tells the client that it has
// queued something by loading psbscheme://__PSB_QUEUE_MESSAGE__ in a hidden frame, which the
// client refuses, so the page does not navigate.
(function () {
  'use strict';
  if (typeof window.PageScriptBridge === 'object') return;

  var outbox = [];
  var handlers = {};
  var defaultHandler = null;
  var waiting = {};
  var nextCallback = 0;
  var signalAddress = 'psbscheme://__PSB_QUEUE_MESSAGE__';

  function signal() {
    var frame = document.createElement('iframe');
    frame.style.display = 'none';
    frame.src = signalAddress;
    (document.body || document.documentElement).appendChild(frame);
    setTimeout(function () { frame.parentNode && frame.parentNode.removeChild(frame); }, 0);
  }

  function post(message, onAnswer) {
    if (typeof onAnswer === 'function') {
      nextCallback += 1;
      var id = 'page_cb_' + nextCallback;
      waiting[id] = onAnswer;
      message.callbackId = id;
    }
    outbox.push(message);
    signal();
  }

  function callHandler(name, data, onAnswer) {
    if (typeof data === 'function' && onAnswer === undefined) {
      onAnswer = data;
      data = undefined;
    }
    var message = { handlerName: name };
    if (data !== undefined) message.data = data;
    post(message, onAnswer);
  }

  function send(data, onAnswer) {
    var message = {};
    if (data !== undefined) message.data = data;
    post(message, onAnswer);
  }

  function deliver(message) {
    if (message.responseId !== undefined) {
      var done = waiting[message.responseId];
      delete waiting[message.responseId];
      if (done) done(message.responseData);
      return;
    }
    var handler = message.handlerName !== undefined ? handlers[message.handlerName] : defaultHandler;
    var answer = function () {};
    if (message.callbackId !== undefined) {
      var answered = false;
      answer = function (value) {
        if (answered) return;
        answered = true;
        post({ responseId: message.callbackId, responseData: value });
      };
    }
    if (!handler) {
      if (window.console) console.log('PageScriptBridge: no handler for', message.handlerName);
      answer({});
      return;
    }
    try {
      handler(message.data, answer);
    } catch (e) {
      if (window.console) console.log('PageScriptBridge: handler failed', e);
    }
  }

  window.PageScriptBridge = {
    registerHandler: function (name, handler) { handlers[name] = handler; },
    init: function (handler) { defaultHandler = handler; },
    callHandler: callHandler,
    send: send,
    _fetchQueue: function () {
      var text = JSON.stringify(outbox);
      outbox = [];
      return text;
    },
    _handleMessageFromObjC: function (text) {
      var message = JSON.parse(text);
      // Off the client's evaluation, so that a handler that takes long holds nothing up.
      setTimeout(function () { deliver(message); }, 0);
    }
  };

  var ready = document.createEvent('Events');
  ready.initEvent('PageScriptBridgeReady', false, false);
  document.dispatchEvent(ready);
})();
