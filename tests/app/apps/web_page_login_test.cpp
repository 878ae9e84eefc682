// The web pages around a log-in, through the log-in road on the manual clock: the voice files a
// run left behind when it ended without a log-out removed at that user's next log-in.
#include "apps/aboutWebPageViewController.h"
#include "common/session/WebVoiceFiles.h"
#include "common/storage/UserDatabase.h"
#include "platform/foundation/FileManager.h"
#include "platform/media/AudioDevices.h"
#include "platform/media/SoundSource.h"
#include "platform/ui/WebView.h"
#include "platform/ui/testing/FakeWebEngine.h"
#include "tests/support/login_fixture.h"

namespace web_login_test {
namespace {

using namespace login_test;
using foundation::FileManager;
using Page = aboutWebPageViewController;

constexpr const char* kPageAddress = "http://127.0.0.1:8080/apps/classboard/index.html";
constexpr const char* kVoice = "http://127.0.0.1:8999/voice.amr";

// Two seconds of 12.2 kbit/s speech frames.
std::string voiceFile() {
    std::string out = "#!AMR\n";
    for (int i = 0; i < 100; ++i)
        out += std::string(1, '\x3c') + std::string(31, '\0');
    return out;
}

class WebPagesAroundLogIn : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        ui::WebView::setEngineFactory([] { return std::make_unique<ui::FakeWebEngine>(); });
        // A restart keeps the responder.
        http->setResponder([login = service.responder()](const net::FakeHttpTransport::Request& r) {
            if (r.url != kVoice) return login(r);
            net::HttpResponse voice;
            voice.status = 200;
            voice.headers = {{"Content-Type", "application/octet-stream"}};
            voice.body = voiceFile();
            return voice;
        });
        media::AudioDevices::current().input = [] { return std::make_unique<media::ToneSource>(); };
    }
    void TearDown() override {
        page.reset();
        LoginTest::TearDown();
        ui::WebView::setEngineFactory({});
    }

    void logIn(const DemoAccount& account) {
        // A log-in typed by hand, not the remembered one.
        ASSERT_TRUE(foundation::UserDefaults::standard().removeObject(LastLoginRecord::kDefaultsKey));
        showLoginScreen();
        manualLogin(account);
        settle();
    }
    // The program ends without a log-out and starts again.
    void endWithoutLogOut() {
        page.reset();
        nav->popToRootViewController(false);
        restartApp();
    }

    // A page under the message home that plays a voice and makes a recording of 1.2 s.
    void playAndRecord() {
        page = Page::initWithUrl(std::string(kPageAddress));
        mainTabBar()->mainNav(1)->pushViewController(page, false);
        settle();
        page->playVoice(Value::object({{"path", kVoice}, {"startMethod", "onStart"}, {"endMethod", "onEnd"}}),
                        [](const Value&) {});
        settle();
        ASSERT_TRUE(page->player()) << "the voice plays";
        std::optional<Value> key;
        page->startRecord({}, [&](const Value& answer) { key = answer; });
        driver->advance(Page::kRecordStartDelay + 1.2);
        page->sendRecord();
        settle();
        ASSERT_TRUE(key) << "the recording was answered";
    }

    // The voice files under the documents folder: the pages' recordings beside the user's
    // folders, the voices played in the parent's.
    std::vector<std::string> voiceFiles() const {
        std::vector<std::string> out;
        const std::string documents = foundation::Paths::documentsDirectory();
        for (const std::string& folder : {documents, documents + "/" + std::to_string(kParent.uid)})
            for (const auto& name : FileManager::contentsOfDirectory(folder).valueOr({}))
                if (name.ends_with(".amr") || name.ends_with(".wav")) out.push_back(folder + "/" + name);
        return out;
    }

    std::shared_ptr<Page> page;
};

TEST_F(WebPagesAroundLogIn, VoiceFilesARunLeftGoAtThatUsersNextLogIn) {
    logIn(kParent);
    // A chat's voice in the same folder, named as a page's would be: no page kept it.
    const std::string chatVoice = user->paths().dbDir + "/20240101120000_0a1b2c3d.amr";
    ASSERT_TRUE(FileManager::writeFileAtomically(chatVoice, voiceFile()));
    playAndRecord();
    ASSERT_EQ(voiceFiles().size(), 5u)
        << "the voice as AMR and WAV, the recording as WAV and AMR, the chat's";

    // The session's own files stay while it lasts, also when the user's folder is opened again.
    UserDatabase(user).dataBase();
    EXPECT_EQ(voiceFiles().size(), 5u);

    endWithoutLogOut();
    EXPECT_EQ(voiceFiles().size(), 5u) << "nothing goes at the start";
    logIn(kTeacher);
    EXPECT_EQ(voiceFiles().size(), 5u) << "another user's log-in leaves them";
    endWithoutLogOut();

    logIn(kParent);
    EXPECT_EQ(voiceFiles(), std::vector<std::string>{chatVoice});
    EXPECT_FALSE(FileManager::exists(user->paths().dbDir + "/" + WebVoiceFiles::kListName));
}

} // namespace
} // namespace web_login_test
