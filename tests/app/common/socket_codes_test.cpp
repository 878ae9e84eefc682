// The long connection's codes: each type reads its envelope once, and a missing, odd or
// undecipherable field reads as nothing instead of failing.

#include "common/longconn/EncryptManager.h"
#include "common/longconn/SocketCodes.h"
#include "common/longconn/SocketShared.h"
#include "common/longconn/socketDelegate.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/longconn_fixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace socket_codes_test {
namespace {

using namespace school;
using foundation::Value;

class SocketCodesTest : public longconn_test::LongConnFixture {
protected:
    void SetUp() override {
        LongConnFixture::SetUp();
        user->setPassword("digest-of-the-password");
    }

    // "data" as the service seals it with the password key.
    static Value sealed(const std::string& text) {
        const foundation::Data base64 = EncryptManager::encodeDataWithPwd(text);
        return Value(std::string(base64.begin(), base64.end()));
    }
    static Value sealed(const Value& payload) { return sealed(*foundation::json::write(payload)); }

    static Value envelope(int code, Value err, Value data) {
        Value e = Value::object({{"code", code}});
        if (!err.isNothing()) e.set("err", std::move(err));
        if (!data.isNothing()) e.set("data", std::move(data));
        return e;
    }

    // A password other than the session's: its "data" does not decipher.
    static Value sealedWithAnotherKey(const Value& payload) {
        auto user = Util::getCurrentUserInfo();
        const std::string own = user->password();
        user->setPassword("another-digest");
        Value data = sealed(payload);
        user->setPassword(own);
        return data;
    }
};

TEST_F(SocketCodesTest, ErrEndsTheSessionOnlyWhenItSays30) {
    const struct {
        const char* name;
        Value err;
        bool present;
        int value;
        bool endsSession;
    } cases[] = {
        {"absent", Value(), false, 0, false}, {"null", Value(nullptr), false, 0, false},
        {"30", Value(30), true, 30, true},    {"30 as text", Value("30"), true, 30, true},
        {"-1", Value(-1), true, -1, false},   {"an object", Value::object({{"a", 30}}), true, 0, false},
    };
    for (const auto& c : cases) {
        const SocketErr err = SocketErr::read(envelope(200, c.err, Value()));
        EXPECT_EQ(err.present, c.present) << c.name;
        EXPECT_EQ(err.value, c.value) << c.name;
        EXPECT_EQ(err.endsSession(), c.endsSession) << c.name;
    }
}

TEST_F(SocketCodesTest, SendAnswerCarriesTheAcknowledgementOnlyWhenItReads) {
    const Value ack = Value::object({{"hash", "h-1"}, {"msgId", 7001}, {"sendTime", "2026-12-15 10:00:00"}});
    const struct {
        const char* name;
        Value envelope;
        int err;
        bool read;
    } cases[] = {
        {"good", envelope(200, Value(-1), sealed(ack)), -1, true},
        {"err as text", envelope(200, Value("-1"), sealed(ack)), -1, true},
        {"a failure keeps its err", envelope(200, Value(2), sealed(ack)), 2, false},
        {"no err", envelope(200, Value(), sealed(ack)), 0, false},
        {"no data", envelope(200, Value(-1), Value()), -1, false},
        {"data not a text", envelope(200, Value(-1), ack), -1, false},
        {"data not JSON", envelope(200, Value(-1), sealed(std::string("not json"))), -1, false},
        {"data an array", envelope(200, Value(-1), sealed(Value::array({ack}))), -1, false},
        {"hash missing", envelope(200, Value(-1), sealed(Value::object({{"msgId", 7001}}))), -1, false},
        {"hash a number", envelope(200, Value(-1), sealed(Value::object({{"hash", 5}, {"msgId", 7001}}))), -1,
         false},
        {"another password", envelope(200, Value(-1), sealedWithAnotherKey(ack)), -1, false},
    };
    for (const auto& c : cases) {
        const SendMessageAnswer answer = SendMessageAnswer::read(c.envelope);
        EXPECT_EQ(answer.err, c.err) << c.name;
        ASSERT_EQ(answer.acknowledgement.has_value(), c.read) << c.name;
        if (!c.read) continue;
        EXPECT_EQ(answer.acknowledgement->hash, "h-1");
        EXPECT_EQ(answer.acknowledgement->msgId, Value(7001)); // the server's id as it came
        EXPECT_EQ(answer.acknowledgement->sendTime, "2026-12-15 10:00:00");
    }
    // A send time that is a number still reads, as its text.
    const auto numeric = SendMessageAnswer::read(
        envelope(200, Value(-1), sealed(Value::object({{"hash", "h"}, {"sendTime", 12}}))));
    ASSERT_TRUE(numeric.acknowledgement);
    EXPECT_EQ(numeric.acknowledgement->sendTime, "12");
    EXPECT_TRUE(numeric.acknowledgement->msgId.isNothing());
}

TEST_F(SocketCodesTest, UnreadPageIsReadableOrNothing) {
    const Value list = Value::array({Value::object({{"msgId", 11}})});
    const struct {
        const char* name;
        Value envelope;
        int err;
        bool page;
        Value destType;
    } cases[] = {
        {"group page", envelope(201, Value(-1), sealed(Value::object({{"destType", 1}, {"list", list}}))), -1,
         true, Value(1)},
        {"no destType: kept absent", envelope(201, Value(-1), sealed(Value::object({{"list", list}}))), -1,
         true, Value()},
        {"a failure", envelope(201, Value(90), sealed(Value::object({{"list", list}}))), 90, false, Value()},
        {"no data", envelope(201, Value(-1), Value()), -1, false, Value()},
        {"empty text", envelope(201, Value(-1), sealed(std::string())), -1, false, Value()},
        {"not JSON", envelope(201, Value(-1), sealed(std::string("{list"))), -1, false, Value()},
        {"an array", envelope(201, Value(-1), sealed(list)), -1, false, Value()},
        {"another password", envelope(201, Value(-1), sealedWithAnotherKey(Value::object({{"list", list}}))),
         -1, false, Value()},
    };
    for (const auto& c : cases) {
        const UnreadPageAnswer answer = UnreadPageAnswer::read(c.envelope);
        EXPECT_EQ(answer.err, c.err) << c.name;
        ASSERT_EQ(answer.page.has_value(), c.page) << c.name;
        if (!c.page) continue;
        EXPECT_EQ(answer.page->destType, c.destType) << c.name;
        EXPECT_EQ(answer.page->list, list) << c.name;
    }
    // A list that is no array reads as no items.
    const auto odd = UnreadPageAnswer::read(envelope(201, Value(-1), sealed(Value::object({{"list", "x"}}))));
    ASSERT_TRUE(odd.page);
    EXPECT_TRUE(odd.page->list.items().empty());
}

TEST_F(SocketCodesTest, AcknowledgedAnswerKeepsItsTextForTheLog) {
    EXPECT_EQ(AcknowledgedAnswer::read(envelope(202, Value(-1), sealed(std::string("ok")))).text,
              std::optional<std::string>("ok"));
    for (const Value& e : {envelope(202, Value(-1), Value()), envelope(202, Value(-1), sealed(std::string())),
                           envelope(202, Value(99), sealed(std::string("ok")))})
        EXPECT_FALSE(AcknowledgedAnswer::read(e).text) << e.describe();
    EXPECT_EQ(AcknowledgedAnswer::read(envelope(202, Value(99), Value())).err, 99);
}

TEST_F(SocketCodesTest, PushesCarryTheirPayloadOnlyOnErrZero) {
    const Value notices = Value::array({Value::object({{"id", 5}, {"category", 1}})});
    const struct {
        const char* name;
        Value envelope;
        int err;
        std::optional<Value> payload;
    } cases[] = {
        {"good", envelope(604, Value(0), sealed(notices)), 0, notices},
        {"no err reads as 0", envelope(604, Value(), sealed(notices)), 0, notices},
        {"no right", envelope(604, Value(1), sealed(notices)), 1, std::nullopt},
        {"an answer's -1 is no push", envelope(604, Value(-1), sealed(notices)), -1, std::nullopt},
        {"no data", envelope(604, Value(0), Value()), 0, std::nullopt},
        {"empty text", envelope(604, Value(0), sealed(std::string())), 0, std::nullopt},
        // Deciphered but no JSON: a payload of no items, as the pushes have always taken it.
        {"not JSON", envelope(604, Value(0), sealed(std::string("[{"))), 0, Value()},
    };
    for (const auto& c : cases) {
        // The three pushes read alike.
        const SocketPush reads[] = {NoticePush::read(c.envelope), CirclePush::read(c.envelope),
                                    RecallPush::read(c.envelope)};
        for (const SocketPush& push : reads) {
            EXPECT_EQ(push.err, c.err) << c.name;
            EXPECT_EQ(push.payload, c.payload) << c.name;
        }
    }
}

TEST_F(SocketCodesTest, AuthenticationAnswerReadsItsErr) {
    EXPECT_EQ(AuthenticationAnswer::read(envelope(444, Value(-1), Value())).err, -1);
    EXPECT_EQ(AuthenticationAnswer::read(envelope(444, Value("99"), Value())).err, 99);
    EXPECT_EQ(AuthenticationAnswer::read(envelope(444, Value(), Value())).err, 0);
}

struct CodeListener {
    std::vector<std::string> heard;
    void sent(const SendMessageAnswer& answer) {
        heard.push_back(std::to_string(answer.err) + " " +
                        (answer.acknowledgement ? answer.acknowledgement->hash : std::string("-")));
    }
};

TEST_F(SocketCodesTest, SubscribersGetTheReadingOfTheFrameTheConnectionReceived) {
    auto delegate = std::make_shared<socketDelegate>();
    SocketShared::setDelegate(delegate);
    auto socket = SocketShared::sharedSocket();
    ASSERT_TRUE(socket->connectToHost("127.0.0.1", 8007, core::seconds(2)));
    fake->acceptConnect();

    auto listener = std::make_shared<CodeListener>();
    Subscription subscription = observeCode<SendMessageAnswer>(listener, &CodeListener::sent);
    const Value ack = Value::object({{"hash", "h-9"}, {"msgId", 9}});
    fake->receive(longconn_test::inboundEnvelope(envelope(200, Value(-1), sealed(ack))));
    fake->receive(longconn_test::inboundEnvelope(envelope(200, Value(3), Value())));
    // An ended session is no answer of its code.
    fake->receive(longconn_test::inboundEnvelope(envelope(200, Value(30), sealed(ack))));
    // Posted without an envelope, as other senders may: the reading is of nothing.
    foundation::NotificationCenter::defaultCenter().post(SendMessageAnswer::kNotification);
    subscription.cancel();
    fake->receive(longconn_test::inboundEnvelope(envelope(200, Value(-1), sealed(ack))));

    EXPECT_EQ(listener->heard, (std::vector<std::string>{"-1 h-9", "3 -", "0 -"}));
}

} // namespace
} // namespace socket_codes_test
