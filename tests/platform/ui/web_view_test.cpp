/*
 * Tests WebView in document mode: local files confined to an allowed base directory, network pages
 * through an installable loader, a tel: URL handed to the application, and delegate reports of
 * start, finish and fail. It also tests the page's scroll content size and WebDocument's parse of
 * HTML into a title and readable text. The fixture puts one view with a Recorder delegate in the
 * window and writes files into a temporary directory. load() runs the loop after each request
 * because results arrive on later loop turns, and the destructor clears the global network loader.
 */
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/ui_fixture.h"

#include <filesystem>

using namespace ui;

namespace {

// "finish" carries the title read at finish time, so one entry shows both that the load finished
// and what it parsed.
struct Recorder : WebViewDelegate {
    std::vector<std::string> events;
    std::vector<core::Error> errors;
    void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(WebView& w) override { events.push_back("finish " + w.title()); }
    void webViewDidFailLoad(WebView&, const core::Error& e) override {
        events.push_back("fail");
        errors.push_back(e);
    }
};

struct WebViewTest : UiTest {
    foundation::TemporaryDirectory dir;
    // create, not createBrowser: this view parses pages itself instead of using an engine.
    std::shared_ptr<WebView> web = WebView::create({0, 0, 320, 568});
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

    WebViewTest() {
        window->addSubview(web);
        web->setDelegate(recorder);
    }
    // NetworkPagesGoThroughTheInstalledLoader installs a loader whose lambda captures its locals,
    // so it must not outlive the test.
    ~WebViewTest() override { WebView::setNetworkLoader({}); }

    // Creates parent directories first, so a relative path like "page 1/index.html" can be written
    // in one call; returns the full path.
    std::string write(const std::string& relative, const std::string& text) {
        const std::string path = dir.file(relative);
        EXPECT_TRUE(foundation::FileManager::createDirectories(std::filesystem::path(path).parent_path()));
        EXPECT_TRUE(foundation::FileManager::writeFileAtomically(path, text));
        return path;
    }
    void load(const std::string& url) {
        web->loadRequest(url);
        // Running until idle delivers the start and the finish or fail event that loadRequest only
        // schedules.
        loop.runUntilIdle();
    }
};

} // namespace

TEST_F(WebViewTest, LoadsALocalFileAndReportsTitleAndFinish) {
    const std::string path =
        write("page 1/index.html", "<html><head><title> 欢迎 使用 </title>"
                                   "<style>p{color:red}</style></head><body>"
                                   "<h1>第一页</h1><p>点击 &amp; 进入</p></body></html>");
    // The directory name contains a space, so loading the file also checks that fileURL's path is
    // read back to the same file.
    web->setAllowedBaseDirectory(dir.file("page 1"));
    web->loadRequest(WebView::fileURL(path));
    EXPECT_TRUE(recorder->events.empty()) << "nothing is reported inside loadRequest";
    EXPECT_TRUE(web->isLoading());
    loop.runUntilIdle();

    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "finish 欢迎 使用"}));
    EXPECT_FALSE(web->isLoading());
    // Title and style are dropped, each block element gives its own line, and "&amp;" becomes "&".
    EXPECT_EQ(web->document().text, "第一页\n点击 & 进入");
    const std::string dump = ui::test::Driver(window).dump();
    EXPECT_NE(dump.find("WebView"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"点击 & 进入\""), std::string::npos) << dump;
    EXPECT_EQ(dump.find("ScrollView"), std::string::npos) << "the scroller is a part of the web view";
}

TEST_F(WebViewTest, RefusesWhatItMayNotOrCannotRead) {
    const std::string page = write("page/index.html", "<title>in</title>");
    const std::string secret = write("secret.html", "<title>out</title>");
    // The link lies inside the base but points outside, and the case list expects Outside for it.
    std::filesystem::create_symlink(secret, dir.file("page/link.html"));
    std::filesystem::create_directories(dir.file("page/sub"));

    struct Case {
        std::string url;
        WebLoadError code;
    } cases[] = {
        {WebView::fileURL(secret), WebLoadError::Outside},
        {WebView::fileURL(dir.file("page/../secret.html")), WebLoadError::Outside},
        {"file://" + dir.file("page/%2e%2e/secret.html"), WebLoadError::Outside},
        {WebView::fileURL(dir.file("page/link.html")), WebLoadError::Outside},
        {WebView::fileURL(dir.file("page/missing.html")), WebLoadError::Unreadable},
        {WebView::fileURL(dir.file("page/sub")), WebLoadError::Unreadable},
        {"file://" + dir.file("page/bad%00name"), WebLoadError::Unsupported},
        {"http://127.0.0.1:1/x.html", WebLoadError::Outside},
        {"ftp://127.0.0.1/x.html", WebLoadError::Unsupported},
    };
    // The first load shows "in", so each failing case can check that the shown page stays.
    web->setAllowedBaseDirectory(dir.file("page"));
    load(WebView::fileURL(page));
    ASSERT_EQ(web->title(), "in");
    for (const auto& c : cases) {
        recorder->events.clear();
        recorder->errors.clear();
        load(c.url);
        // Every refusal still reports "start" before "fail".
        EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "fail"})) << c.url;
        ASSERT_EQ(recorder->errors.size(), 1u) << c.url;
        EXPECT_EQ(recorder->errors[0].code, static_cast<int>(c.code))
            << c.url << ": " << recorder->errors[0].message;
        EXPECT_EQ(web->title(), "in") << "a failed load leaves the page shown: " << c.url;
    }
}

TEST_F(WebViewTest, MissingFileFailsWithoutABase) {
    // No base directory is set here, and a missing file is reported as Unreadable.
    load(WebView::fileURL(dir.file("nowhere/index.html")));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "fail"}));
    ASSERT_EQ(recorder->errors.size(), 1u);
    EXPECT_EQ(recorder->errors[0].code, static_cast<int>(WebLoadError::Unreadable));
}

TEST_F(WebViewTest, ANewLoadDropsTheOneUnderWay) {
    const std::string a = write("a.html", "<title>A</title>");
    const std::string b = write("b.html", "<title>B</title>");
    web->loadRequest(WebView::fileURL(a));
    // The second request replaces the first before the loop runs, so only one start and one finish
    // are reported.
    web->loadRequest(WebView::fileURL(b));
    loop.runUntilIdle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "finish B"}));

    recorder->events.clear();
    web->loadRequest(WebView::fileURL(a));
    // Stopping before the loop runs reports nothing, not even a start, and B stays shown.
    web->stopLoading();
    loop.runUntilIdle();
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(web->title(), "B");
}

TEST_F(WebViewTest, ATelephoneAddressGoesToTheApplicationAndLoadsNoPage) {
    // A tel: URL produces no delegate events and is recorded by the Application instead.
    load("tel://4008000000");
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(Application::shared().telephoneURLs(), std::vector<std::string>{"tel://4008000000"});
    // Only "tel:" is dialled; other schemes fail as before.
    load("sms:4008000000");
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "fail"}));
    EXPECT_EQ(Application::shared().telephoneURLs().size(), 1u);
}

TEST_F(WebViewTest, NetworkPagesGoThroughTheInstalledLoader) {
    // No base directory is set and no loader is installed, so the http URL fails with Network; the
    // previous test, with a base set, expects Outside for one.
    load("http://127.0.0.1:1/none.html");
    ASSERT_EQ(recorder->errors.size(), 1u) << "no loader installed";
    EXPECT_EQ(recorder->errors[0].code, static_cast<int>(WebLoadError::Network));

    std::vector<std::string> asked;
    std::vector<WebView::LoadCompletion> pending;
    WebView::setNetworkLoader([&](const std::string& url, WebView::LoadCompletion done) {
        asked.push_back(url);
        pending.push_back(std::move(done));
    });
    recorder->events.clear();
    load("https://127.0.0.1:1/a.html");
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start"}));
    ASSERT_EQ(pending.size(), 1u);
    // The completion is called directly, and the delegate events are checked right after it with
    // no loop run in between.
    pending[0](WebView::Response{"<title>远程</title><p>正文</p>", "https://127.0.0.1:1/a.html"});
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "finish 远程"}));
    EXPECT_EQ(web->document().text, "正文");

    recorder->events.clear();
    load("http://127.0.0.1:1/b.html");
    ASSERT_EQ(pending.size(), 2u);
    // An error passed to the completion becomes a fail report.
    pending[1](core::makeError("refused"));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "fail"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"https://127.0.0.1:1/a.html", "http://127.0.0.1:1/b.html"}));
}

TEST_F(WebViewTest, PageLiesInAScrollerAsTallAsItsText) {
    std::string body;
    // Eighty paragraphs, each on its own line, give text taller than the view's 568 height.
    for (int i = 0; i < 80; ++i)
        body += "<p>第 " + std::to_string(i) + " 行</p>";
    load(WebView::fileURL(write("long.html", "<title>长</title>" + body)));
    web->scrollView()->setBounces(false);
    window->layoutIfNeeded();
    EXPECT_GT(web->scrollView()->contentSize().height, 568);
    // Only the height grows with the text; the width stays the view's 320.
    EXPECT_EQ(web->scrollView()->contentSize().width, 320);
}

// Cases cover scripts and comments that contain tags, tags in upper case, breaks from block
// elements, collapsed whitespace, quoted ">", known and unknown entities, a bare "<", table rows,
// an unclosed title and empty input.
TEST(WebDocument, KeepsTitleAndReadableText) {
    struct Case {
        const char* html;
        const char* title;
        const char* text;
    } cases[] = {
        {"<title>T</title><script>if (a<b) x='</p>';</script><p>one</p>", "T", "one"},
        {"<!DOCTYPE html><!-- <title>no</title> --><TITLE>Big</TITLE><P>a</P>", "Big", "a"},
        {"<div>a</div><div>b<br/>c</div>", "", "a\nb\nc"},
        {"<p>  many \n\t spaces  </p>", "", "many spaces"},
        {"<a href=\"x>y\">link</a> and <b>bold</b>", "", "link and bold"},
        {"&lt;&#60;&#x3C;&gt; &unknown; &amp", "", "<<<> &unknown; &amp"},
        {"1 < 2 and <3", "", "1 < 2 and <3"},
        {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "", "a b\nc"},
        {"<title>unclosed", "unclosed", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const auto doc = WebDocument::parse(c.html);
        EXPECT_EQ(doc.title, c.title) << c.html;
        EXPECT_EQ(doc.text, c.text) << c.html;
    }
}
