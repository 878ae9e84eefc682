/*
 * Serves the fixed pages of the client's in-app web view and the few routes the handler test page
 * needs. Most pages are string constants handed to serve, which registers a GET that answers with
 * the constant as UTF-8 HTML. The homework page is the one built per request: serveHomework looks
 * up the session named in its address and puts a greeting in place of a marker. The handler page
 * posts a multipart form to echoUpload, which answers with what arrived, and downloads the
 * plain-text notice. mount wires all of these onto the context's servers.
 */
#include "standin/WebSiteRoutes.h"

#include "standin/JsonRoutes.h"
#include "standin/RouteContext.h"
#include "standin/Store.h"

#include <httplib.h>

namespace standin {

using foundation::Value;

namespace {

// Content type of every HTML answer here; the charset matters because the pages' Chinese text is
// UTF-8 in the literals.
constexpr const char* kHtml = "text/html; charset=utf-8";

// Served unchanged; a raw literal so the HTML's quotes need no escaping.
constexpr const char* kAgreement = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>服务协议</title></head>
<body style="font-family:sans-serif;margin:16px;line-height:1.5">
<h1>服务协议</h1>
<p>欢迎使用家校通。本协议说明学校、家长、老师和学生使用本服务时的约定。</p>
<h2>一、帐号</h2><p>帐号由学校发放的激活码开通，请妥善保管密码，不要转借他人。</p>
<h2>二、信息</h2><p>通知、聊天和班级圈的内容只在本校范围内可见。</p>
<h2>三、隐私</h2><p>我们只为提供服务而保存必要的信息，不向第三方提供。</p>
</body></html>
)";

// The custom "page" delimiter is needed because the links contain `')"`, which would end a plain
// R"( literal early. The links ask the client, through the bridge's openUI handler, to open its
// own password-reset screens.
constexpr const char* kLoginProblems = R"page(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>登录遇到问题</title></head>
<body style="font-family:sans-serif;margin:16px;line-height:1.5">
<h1>登录遇到问题</h1>
<h2>忘记密码</h2><p>点下面的链接，用绑定的手机号收验证码后设置新密码。</p>
<p><a id="reset-parent" href="javascript:resetPassword('dr.findPasswordJZ')">家长找回密码</a></p>
<p><a id="reset-teacher" href="javascript:resetPassword('dr.findPasswordJS')">教师找回密码</a></p>
<p><a id="reset-student" href="javascript:resetPassword('dr.findPasswordXS')">学生找回密码</a></p>
<script>
// A tap before the client has put its bridge in the page is kept until the bridge is there.
function resetPassword(ui) {
  function open() { window.PageScriptBridge.callHandler('openUI', {ui: ui}, function () {}); }
  if (typeof window.PageScriptBridge === 'object') open();
  else document.addEventListener('PageScriptBridgeReady', open, {once: true});
}
</script>
<h2>帐号是什么</h2><p>家长和老师的帐号是手机号，学生的帐号是学号。</p>
<h2>还是登录不了</h2><p>请联系班主任或拨打客服热线。</p>
</body></html>
)page";

// The web application: what it shows comes from the client through the bridge.
constexpr const char* kHomework = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>作业本</title>
<style>
body { font-family: sans-serif; margin: 0; background: #f4f6f8; color: #222; }
header { background: #1e88e5; color: #fff; padding: 16px; font-size: 20px; }
section { background: #fff; margin: 12px; padding: 12px 16px; border-radius: 8px; }
h2 { font-size: 16px; margin: 0 0 8px; color: #1e88e5; }
p { margin: 4px 0; }
button { font-size: 16px; padding: 8px 16px; border: 0; border-radius: 6px; background: #1e88e5; color: #fff; }
</style></head>
<body>
<header>作业本</header>
<section><h2>今天的作业</h2><p>语文：古诗默写</p><p>数学：口算二十题</p><!--session--></section>
<section><h2>客户端</h2>
<p id="version">客户端版本：等待回答</p>
<p id="network">网络类型：等待回答</p>
<p><button id="ask" type="button">再问一次</button></p></section>
<section><h2>老师的提醒</h2><p id="reminder">暂无提醒</p></section>
<script>
(function () {
  function show(id, label, answer) {
    var value = answer;
    if (typeof value === 'string') { try { value = JSON.parse(value); } catch (e) {} }
    document.getElementById(id).textContent = label + JSON.stringify(value);
  }
  function ask(bridge) {
    bridge.callHandler('getVersion', function (answer) { show('version', '客户端版本：', answer); });
    bridge.callHandler('getNetworkType', function (answer) { show('network', '网络类型：', answer); });
  }
  function start(bridge) {
    // The client may call this with a text to show; it hears back what was shown.
    bridge.registerHandler('showReminder', function (data, respond) {
      var text = data && data.text !== undefined ? String(data.text) : '';
      document.getElementById('reminder').textContent = text;
      respond({ shown: text });
    });
    document.getElementById('ask').addEventListener('click', function () { ask(bridge); });
    ask(bridge);
  }
  if (typeof window.PageScriptBridge === 'object') start(window.PageScriptBridge);
  else document.addEventListener('PageScriptBridgeReady', function () { start(window.PageScriptBridge); });
})();
</script>
</body></html>
)";

// A page that calls each of the client's native handlers from a button and shows each answer,
// for trying the client by hand and for its tests. Uploads go to the upload route below.
constexpr const char* kHandlers = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>客户端能力</title>
<style>
body { font-family: sans-serif; margin: 0; background: #f4f6f8; color: #222; font-size: 13px; }
header { background: #1e88e5; color: #fff; padding: 10px 12px; font-size: 17px; }
div.row { background: #fff; margin: 4px 8px; padding: 4px 8px; border-radius: 6px; }
button { font-size: 13px; padding: 4px 8px; border: 0; border-radius: 4px; background: #1e88e5; color: #fff; }
p { margin: 2px 0; word-break: break-all; }
</style></head>
<body>
<header>客户端能力</header>
<div id="rows"></div>
<script>
(function () {
  var key = '';
  var rows = [
    ['getVersion', '版本', function () { return null; }],
    ['getNetworkType', '网络', function () { return null; }],
    ['getLocation', '位置', function () { return null; }],
    ['chooseImage', '照片', function () { return null; }],
    ['startRecord', '录音', function () { return null; }],
    ['post', '上传', function () {
      return { url: location.origin + '/apps/handlers/upload',
               data: { note: { type: 'text', value: '今天的作业' }, photo: { type: 'file', value: [key] } } };
    }],
    ['downloadFile', '下载', function () {
      return { fileName: 'handlers-notice.txt', filePath: location.origin + '/apps/handlers/notice.txt' };
    }],
    ['stopVoice', '停止', function () { return null; }],
    ['scanQRCode', '扫码', function () { return null; }],
    ['previewImage', '看图', function () {
      var u = location.origin + '/banner/1.png';
      return { urls: [u], current: u };
    }],
    ['makePhoneCall', '电话', function () { return { number: '4008000000' }; }],
    ['createMenu', '菜单', function () {
      return { menus: [{ title: '刷新', method: 'menuChosen' }, { title: '关于', method: 'menuChosen' }] };
    }],
    ['dismissMenu', '收起菜单', function () { return null; }],
    ['openUI', '意见反馈', function () { return { ui: 'dr.feedback' }; }]
  ];
  var labels = {};
  function show(id, answer) {
    var value = answer;
    if (typeof value === 'string') { try { value = JSON.parse(value); } catch (e) {} }
    if ((id === 'chooseImage' || id === 'startRecord') && value && value.data) key = value.data;
    document.getElementById(id).textContent = labels[id] + '：' + JSON.stringify(value);
  }
  function ask(bridge, row, then) {
    var data = row[2]();
    var done = function (answer) { show(row[0], answer); if (then) then(); };
    if (data === null) bridge.callHandler(row[0], done); else bridge.callHandler(row[0], data, done);
  }
  function byName(name) { return rows.filter(function (row) { return row[0] === name; })[0]; }
  function start(bridge) {
    var list = document.getElementById('rows');
    rows.forEach(function (row) {
      labels[row[0]] = row[1];
      var div = document.createElement('div');
      div.className = 'row';
      var button = document.createElement('button');
      button.type = 'button';
      button.id = 'call-' + row[0];
      button.textContent = row[1];
      button.addEventListener('click', function () { ask(bridge, row); });
      var p = document.createElement('p');
      p.id = row[0];
      p.textContent = row[1] + '：';
      div.appendChild(button);
      div.appendChild(p);
      list.appendChild(div);
    });
    bridge.registerHandler('menuChosen', function (data, respond) { respond('ok'); });
    // Opened from its notice (with the session), it runs through the calls by itself:
    // version, network, a download, then a photo, which it uploads once it has it.
    if (location.search.indexOf('ssid=') < 0) return;
    ask(bridge, byName('getVersion'), function () {
      ask(bridge, byName('getNetworkType'), function () {
        ask(bridge, byName('downloadFile'), function () {
          ask(bridge, byName('chooseImage'), function () { ask(bridge, byName('post')); });
        });
      });
    });
  }
  if (typeof window.PageScriptBridge === 'object') start(window.PageScriptBridge);
  else document.addEventListener('PageScriptBridgeReady', function () { start(window.PageScriptBridge); });
})();
</script>
</body></html>
)";

// What the handler page's upload sent: its text fields, each file part's name, file name and
// type, and whether credentials came with it.
void echoUpload(const httplib::Request& req, httplib::Response& res) {
    // Anything but a multipart form is refused with a 400 answer before any part is read.
    if (!req.is_multipart_form_data()) {
        JsonRoutes::answerCode(res, ResultCodes{}, 400, 400, "a multipart form is expected");
        return;
    }
    // Text fields are gathered into an object keyed by part name, and file parts into a list.
    Value fields = Value::object({});
    Value files = Value::array({});
    // httplib puts every multipart part in req.files, text fields included; a part without a file
    // name is taken as a text field, so the photo part shows up under files and the note under
    // fields.
    for (const auto& [name, part] : req.files) {
        // For a text field the content itself is echoed; for a file only its part name, file name
        // and content type are echoed, never its bytes.
        if (part.filename.empty())
            fields.set(name, Value(part.content));
        else
            files.append(
                Value::object({{"name", name}, {"filename", part.filename}, {"type", part.content_type}}));
    }
    // Only whether an Authorization header came is reported, as a boolean; its value is never
    // echoed.
    JsonRoutes::answer(res,
                       Value::object({{"fields", fields},
                                      {"files", files},
                                      {"authorization", !req.get_header_value("Authorization").empty()}}));
}

// The page pointer is captured by value; it points to a literal with static storage, so it stays
// valid for as long as the server runs. Each request copies the page into the response body.
void serve(httplib::Server& server, const char* path, const char* page) {
    server.Get(path,
               [page](const httplib::Request&, httplib::Response& res) { res.set_content(page, kHtml); });
}

// Escapes only <, > and &, which is enough for text placed inside an element, but not for an
// attribute value, since quotes pass through. Example: "A&B<C" becomes "A&amp;B&lt;C".
std::string escapeHomeworkText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// The web application greets the user whose session its address carries ("token=" from the
// apps tab, "ssid=" from a notice), so that one sees the client opened it for this session.
void serveHomework(Store& store, const httplib::Request& req, httplib::Response& res) {
    // "token" wins when both parameters are present; with neither, get_param_value gives an empty
    // string.
    const std::string ssid =
        req.has_param("token") ? req.get_param_value("token") : req.get_param_value("ssid");
    std::string line = "<p id=\"session\">未带会话</p>";
    // An empty ssid skips the store entirely. If either the session or its user is not found, the
    // "未带会话" line stays.
    if (const auto uid = ssid.empty() ? std::nullopt : store.sessionUser(ssid))
        if (const auto user = store.userByUid(*uid))
            line = "<p id=\"session\">已登录：" + escapeHomeworkText(user->xm) + "</p>";
    // The constant is copied so each request edits its own page.
    std::string page = kHomework;
    const std::string marker = "<!--session-->";
    // kHomework holds the marker exactly once. If the marker is ever dropped from the page, find
    // returns npos and replace throws std::out_of_range.
    page.replace(page.find(marker), marker.size(), line);
    res.set_content(page, kHtml);
}

} // namespace

// Registers every route of the web site; call it once per context, before the servers start
// answering.
void WebSiteRoutes::mount(const RouteContext& context) {
    // The agreement and login-problem pages are mounted on the web server only.
    serve(context.http, "/phone/fwxy/fwxy.html", kAgreement);
    serve(context.http, "/loginProblem/problem.html", kLoginProblems);
    Store& store = context.store;
    // The homework page is on both servers with the same handler. It captures store by reference,
    // so the Store must outlive both servers.
    for (httplib::Server* server : {&context.http, &context.security})
        server->Get("/apps/homework/index.html",
                    [&store](const httplib::Request& req, httplib::Response& res) {
                        serveHomework(store, req, res);
                    });
    // The handler page, its upload and its notice are on the web server only. The page builds
    // their addresses from location.origin, so its upload and download rows reach them only when
    // the page itself came from this server.
    serve(context.http, "/apps/handlers/index.html", kHandlers);
    context.http.Post("/apps/handlers/upload", echoUpload);
    // Served as plain UTF-8 text, so the download handler gets the notice's bytes as they are.
    context.http.Get("/apps/handlers/notice.txt", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("明天上午九点开家长会。\n", "text/plain; charset=utf-8");
    });
}

} // namespace standin
