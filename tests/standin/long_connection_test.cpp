/*
 * Drives the long-connection server end to end through the fixture's clients: chats (code 200),
 * pulls of waiting messages (201), acknowledgements (202), authentication (444), admin pushes and
 * signals, session changes and injected faults. Each test logs users in, sends requests and reads
 * answers, opening their data with a user's key through openPayload. The fixture's directory holds
 * messages, delivery queues and payload keys, and tests seed, inspect or make it fail. Tests that
 * need other limits call startServer with their options before anyone logs in.
 */
#include "long_connection_fixture.h"

#include <thread>

namespace lc_test {
namespace {

using namespace std::string_literals;

// Collects the msgId of each item in a page's "list", in the order they came, so tests can compare
// both content and delivery order.
std::vector<std::int64_t> ids(const Value& page) {
    std::vector<std::int64_t> out;
    for (const auto& item : page["list"].items())
        out.push_back(item["msgId"].integerValue());
    return out;
}

// Builds a Value array of the ids in the given order. It serves both to build acknowledgements and
// to compare the list the server echoes back.
Value idList(const std::vector<std::int64_t>& ids) {
    Value list = Value::array({});
    for (auto id : ids)
        list.append(id);
    return list;
}

// Payload of a 202. destType 0 acknowledges the friends' queue and 1 the group queue, matching the
// pull of the same destType.
Value acknowledgement(const std::vector<std::int64_t>& received, int destType) {
    return Value::object({{"list", idList(received)}, {"destType", destType}});
}

// Payload of a 201. Every pull in these tests asks with msgId 0 and picks the queue by destType.
Value pull(int destType) {
    return Value::object({{"msgId", 0}, {"destType", destType}});
}

// Follows one chat from sender to recipient and back: the sender's answer, the delivery to the
// recipient, the recipient's acknowledgement and a pull that then comes back empty.
TEST_F(LongConnectionTest, ChatReachesTheOnlineRecipientWhoAcknowledgesIt) {
    auto ann = logIn(kAnn);
    auto bob = logIn(kBob);

    ann->send(Client::request(200, kAnn, chat(kBob.id, 0, "see you [smile]", "hash-1")));
    const Value answer = ann->next();
    ASSERT_EQ(answer["code"].intValue(), 200);
    ASSERT_EQ(answer["err"].intValue(), -1);
    // The sender's answer opens with the sender's own key and echoes its hash, so the client can
    // match the answer to the message it sent.
    const Value ack = openPayload(answer["data"], kAnn);
    EXPECT_EQ(ack["hash"].text(), "hash-1");
    EXPECT_EQ(ack["sendTime"].text(), "2024-05-06 07:08:09");
    const std::int64_t msgId = ack["msgId"].integerValue();
    EXPECT_GT(msgId, 0);

    const Value delivered = bob->next();
    ASSERT_EQ(delivered["code"].intValue(), 201);
    ASSERT_EQ(delivered["err"].intValue(), -1);
    // The delivery is sealed for the recipient alone: opening it with the sender's key yields
    // nothing.
    EXPECT_TRUE(openPayload(delivered["data"], kAnn).isNothing()) << "only the recipient's key opens it";
    const Value page = openPayload(delivered["data"], kBob);
    EXPECT_EQ(page["destType"].intValue(), 0);
    ASSERT_EQ(page["list"].size(), 1u);
    const Value& item = page["list"][0];
    EXPECT_EQ(item["msgId"].integerValue(), msgId);
    EXPECT_EQ(item["uid"].integerValue(), kAnn.id);
    EXPECT_EQ(item["xm"].text(), kAnn.name);
    EXPECT_EQ(item["content"].text(), "see you [smile]");
    EXPECT_EQ(item["msgType"].intValue(), 0);
    EXPECT_EQ(item["destId"].integerValue(), kBob.id);
    EXPECT_EQ(item["sendTime"].text(), "2024-05-06 07:08:09");

    // The 202 answer lists the ids the server took, here exactly the one delivered.
    bob->send(Client::request(202, kBob, acknowledgement({msgId}, 0)));
    const Value acked = bob->next();
    ASSERT_EQ(acked["code"].intValue(), 202);
    ASSERT_EQ(acked["err"].intValue(), -1);
    EXPECT_EQ(openPayload(acked["data"], kBob)["list"], idList({msgId}));

    bob->send(Client::request(201, kBob, pull(0)));
    const Value empty = bob->next();
    ASSERT_EQ(empty["err"].intValue(), -1);
    // Even an empty page carries "list" as an array rather than leaving it out.
    EXPECT_TRUE(openPayload(empty["data"], kBob)["list"].isArray());
    EXPECT_TRUE(ids(openPayload(empty["data"], kBob)).empty()) << "acknowledged messages are not sent again";
    // The sender receives no copy of its own message, only the answer read above.
    EXPECT_FALSE(ann->hasPending());
}

TEST_F(LongConnectionTest, GroupMessageReachesEveryMemberButTheSender) {
    auto ann = logIn(kAnn);
    auto bob = logIn(kBob);
    // kClassGroup has both Ann and Bob as members, and destType 1 marks it as a group.
    ann->send(Client::request(200, kAnn, chat(kClassGroup, 1, "class trip", "hash-g")));
    ASSERT_EQ(ann->next()["err"].intValue(), -1);

    const Value toBob = openPayload(bob->next()["data"], kBob);
    EXPECT_EQ(toBob["destType"].intValue(), 1);
    EXPECT_EQ(toBob["list"][0]["destId"].integerValue(), kClassGroup);

    // Cid was offline: the message waits for the group pull and is not in the friends pull.
    auto cid = logIn(kCid);
    // Both pulls go out before either answer is read. The answers come back in sending order:
    // first the empty friends page, then the group page.
    cid->send(Client::request(201, kCid, pull(0)));
    cid->send(Client::request(201, kCid, pull(1)));
    EXPECT_TRUE(ids(openPayload(cid->next()["data"], kCid)).empty());
    const Value groupPage = openPayload(cid->next()["data"], kCid);
    EXPECT_EQ(groupPage["destType"].intValue(), 1);
    ASSERT_EQ(groupPage["list"].size(), 1u);
    EXPECT_EQ(groupPage["list"][0]["content"].text(), "class trip");

    EXPECT_FALSE(ann->hasPending()) << "the sender gets only its answer";
    // The sender is not queued for its own group message.
    EXPECT_TRUE(directory->undelivered[kAnn.id].empty());
}

TEST_F(LongConnectionTest, WaitingMessagesComeOldestFirstInPagesOfAHundred) {
    // With 1 MiB allowed per answer, the page is limited only by its count of 100. The 150 seeded
    // messages therefore come as 100 and then 50.
    standin::LongConnectionOptions roomy;
    roomy.maxAnswerBytes = 1 << 20;
    startServer(roomy);
    std::vector<std::int64_t> seeded;
    for (int i = 0; i < 150; ++i)
        seeded.push_back(directory->seed(kAnn.id, kBob.id, "m" + std::to_string(i)));

    auto bob = logIn(kBob);
    bob->send(Client::request(201, kBob, pull(0)));
    const auto first = ids(openPayload(bob->next()["data"], kBob));
    EXPECT_EQ(first, std::vector<std::int64_t>(seeded.begin(), seeded.begin() + 100));

    // The second page follows only after the first hundred are acknowledged. An unacknowledged
    // pull would start again from the oldest.
    bob->send(Client::request(202, kBob, acknowledgement(first, 0)));
    ASSERT_EQ(bob->next()["code"].intValue(), 202);
    bob->send(Client::request(201, kBob, pull(0)));
    EXPECT_EQ(ids(openPayload(bob->next()["data"], kBob)),
              std::vector<std::int64_t>(seeded.begin() + 100, seeded.end()));
}

TEST_F(LongConnectionTest, PagesAreCutToWhatTheClientReadsAndTheRestFollowsEachAcknowledgement) {
    // 150 messages of 200 characters each, with default limits. A hundred of them cannot fit one
    // answer frame, so pages are cut by size.
    std::vector<std::int64_t> seeded;
    for (int i = 0; i < 150; ++i)
        seeded.push_back(
            directory->seed(kAnn.id, kBob.id, std::string(200, static_cast<char>('a' + i % 26))));

    auto bob = logIn(kBob);
    bob->send(Client::request(201, kBob, pull(0)));
    std::vector<std::int64_t> received;
    // Each page costs up to three rounds: the page itself and the two 202 answers it triggers. The
    // cap of 20 rounds stops a test that stalls.
    for (int round = 0; round < 20 && received.size() < seeded.size(); ++round) {
        const Value answer = bob->next();
        // Answers to the acknowledgements are skipped. The next page arrives after an
        // acknowledgement without a new pull.
        if (answer["code"].intValue() == 202) continue;
        ASSERT_EQ(answer["code"].intValue(), 201);
        const auto page = ids(openPayload(answer["data"], kBob));
        ASSERT_FALSE(page.empty());
        if (round == 0) {
            EXPECT_LT(page.size(), 100u) << "a hundred of these do not fit in one frame";
            // The first page must fill its frame to more than 15/16 of 40960 bytes, that is more
            // than 38400 bytes, so the cut is not wastefully early.
            EXPECT_GT(bob->frameSizes().back(), 40960u * 15 / 16) << "cut where the frame is full";
        }
        received.insert(received.end(), page.begin(), page.end());
        bob->send(Client::request(202, kBob, acknowledgement(page, 0)));
        // The client acknowledges again at the end of its group pass; the rest comes once.
        bob->send(Client::request(202, kBob, acknowledgement(page, 1)));
    }
    // Every seeded message arrived once and in order, despite the doubled acknowledgements.
    EXPECT_EQ(received, seeded);
    for (auto size : bob->frameSizes())
        EXPECT_LE(size, 40960u);
}

// The client acknowledges every id of its pull so far in each 202: for a long backlog that is far
// more than the frames it reads, and all of it counts; a repeated id is not marked again.
TEST_F(LongConnectionTest, AnAcknowledgementOfAWholeLongPullIsTakenAndOnlyItsNewIdsCount) {
    std::vector<std::int64_t> seeded;
    // 3000 ids give one 202 frame longer than 40960 bytes. The server must read it whole and mark
    // every id.
    for (int i = 0; i < 3000; ++i)
        seeded.push_back(directory->seed(kAnn.id, kBob.id, "m" + std::to_string(i)));
    auto bob = logIn(kBob);
    const Value whole = Client::request(202, kBob, acknowledgement(seeded, 0));
    ASSERT_GT(Client::frame(whole).size(), 40960u) << "longer than any frame the client reads";
    bob->send(whole);
    const Value taken = bob->next();
    EXPECT_EQ(taken["code"].intValue(), 202);
    EXPECT_EQ(taken["err"].intValue(), -1);
    EXPECT_TRUE(directory->undelivered[kBob.id].empty());

    // The next acknowledgement repeats them with one more: only that one is news.
    seeded.push_back(directory->seed(kAnn.id, kBob.id, "one more"));
    // The repeat carries the 3000 ids already marked plus one new id. Only the new one is echoed,
    // and the connection stays open.
    bob->send(Client::request(202, kBob, acknowledgement(seeded, 1)));
    EXPECT_EQ(openPayload(bob->next()["data"], kBob)["list"], idList({seeded.back()}));
    EXPECT_TRUE(directory->undelivered[kBob.id].empty());
    EXPECT_FALSE(bob->closed());
}

// A resend after a lost answer, or of a message its sender never saw acknowledged, carries the
// sender's hash again: it is the stored message, answered as before and handed out once.
TEST_F(LongConnectionTest, AResendOfAStoredMessageIsThatMessage) {
    // The second send repeats the sender, content and hash of the first.
    auto ann = logIn(kAnn);
    auto bob = logIn(kBob);
    ann->send(Client::request(200, kAnn, chat(kBob.id, 0, "明天见", "hash-resent")));
    const Value first = openPayload(ann->next()["data"], kAnn);
    ASSERT_EQ(bob->next()["code"].intValue(), 201);

    ann->send(Client::request(200, kAnn, chat(kBob.id, 0, "明天见", "hash-resent")));
    const Value again = ann->next();
    EXPECT_EQ(again["err"].intValue(), -1);
    // The resend gets the first answer unchanged, including its msgId, and the store still holds
    // one message.
    EXPECT_EQ(openPayload(again["data"], kAnn), first) << "the same acknowledgement";
    EXPECT_EQ(directory->messages.size(), 1u);
    // Waiting 50 ms gives a second delivery time to arrive, so hasPending can show that none came.
    loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_FALSE(bob->hasPending()) << "handed out once";

    // The hash is the sender's own: another sender's message with it is another message.
    bob->send(Client::request(200, kBob, chat(kAnn.id, 0, "好的", "hash-resent")));
    // Bob sends with the same hash but a different sender: it is stored as a second message, not
    // matched to Ann's.
    EXPECT_EQ(bob->next()["err"].intValue(), -1);
    EXPECT_EQ(directory->messages.size(), 2u);
}

// No recipient's key may make a message's page longer than a frame: the sender hears 90 and
// nothing is stored. One stored before (an older stand-in) is taken off the queue, which goes on.
TEST_F(LongConnectionTest, AMessageNoFrameCanCarryNeverStopsAQueue) {
    auto ann = logIn(kAnn);
    // One frame holds it under most keys, but not when every "/" of the data is escaped.
    ann->send(Client::request(200, kAnn, chat(kBob.id, 0, std::string(20000, 'x'), "hash-long")));
    EXPECT_EQ(ann->next()["err"].intValue(), 90);
    EXPECT_TRUE(directory->messages.empty());

    // Seeded directly, so the size check on chats does not apply. The 60000-byte message sits
    // ahead of "behind it" in Bob's queue.
    const std::int64_t stuck = directory->seed(kAnn.id, kBob.id, std::string(60000, 'x'));
    const std::int64_t behind = directory->seed(kAnn.id, kBob.id, "behind it");
    auto bob = logIn(kBob);
    bob->send(Client::request(201, kBob, pull(0)));
    const Value page = bob->next();
    ASSERT_EQ(page["err"].intValue(), -1);
    // The pull skips the message no frame can carry and delivers the next one. The stuck message
    // is also removed from Bob's queue, so later pulls do not meet it again.
    EXPECT_EQ(ids(openPayload(page["data"], kBob)), std::vector<std::int64_t>{behind});
    EXPECT_EQ(directory->undelivered[kBob.id].count(stuck), 0u) << "off the queue";
}

TEST_F(LongConnectionTest, BadInputIsAnsweredAndTheConnectionStays) {
    // Prefixes the byte '\xF0', seals the text with kPassPhrase and appends the NUL terminator, so
    // each case can send arbitrary text inside an otherwise well-formed frame.
    auto withMarker = [](const std::string& text) { return '\xF0' + seal(text, kPassPhrase) + '\0'; };
    auto chatWith = [](const Value& payload) { return Client::frame(Client::request(200, kAnn, payload)); };
    Value chatWithKey = Client::request(200, kAnn, Value());
    // The chat payload is sealed with the frame's pass phrase instead of the payload key, so it
    // must be refused with 90.
    chatWithKey.set("data", seal(pretty(chat(kBob.id, 0, "x", "h")), kPassPhrase));
    Value chatAsObject = Client::request(200, kAnn, Value());
    chatAsObject.set("data", chat(kBob.id, 0, "x", "h"));
    Value withoutHash = chat(kBob.id, 0, "x", "h");
    withoutHash.erase("hash");
    Value pictureWithoutKey = Value::object({{"destId", kBob.id}, {"destType", 0}, {"msgType", 1}});
    Value textDestId = chat(kBob.id, 0, "x", "h");
    textDestId.set("destId", "2");
    Value badMsgType = chat(kBob.id, 0, "x", "h");
    badMsgType.set("msgType", 7);
    // A well-formed 201 whose ssid matches no session.
    Value unknownSession = Client::request(201, kAnn, pull(0));
    unknownSession.set("ssid", "nobody");

    struct Case {
        const char* name;
        std::string bytes;
        std::optional<int> code;
        int err;
    };
    // Expected err values: 90 for anything malformed, 30 for an unknown session, 2 for an unknown
    // user or group, and 1 for a group the sender is not in. A missing code means the frame could
    // not be read far enough to know its code.
    const std::vector<Case> cases = {
        {"not Base64", "\xF0not base64!\0"s, std::nullopt, 90},
        {"no marker", seal(pretty(Client::authentication(kAnn.ssid)), kPassPhrase) + '\0', std::nullopt, 90},
        {"444 under the other marker", withMarker(pretty(Client::authentication(kAnn.ssid))), 444, 90},
        {"201 under the marker of 444",
         '\xFF' + seal(pretty(Client::request(201, kAnn, pull(0))), kPassPhrase) + '\0', 201, 90},
        {"200 under the marker of 444",
         '\xFF' + seal(pretty(Client::request(200, kAnn, chat(kBob.id, 0, "x", "h"))), kPassPhrase) + '\0',
         200, 90},
        {"wrong frame key", '\xF0' + seal("{}", "another phrase") + '\0', std::nullopt, 90},
        {"not JSON", withMarker("hello"), std::nullopt, 90},
        {"not an object", withMarker("[444]"), std::nullopt, 90},
        {"no code", withMarker("{}"), 0, 90},
        {"unknown code", Client::frame(Value::object({{"code", 777}, {"ssid", kAnn.ssid}})), 777, 90},
        {"444 unknown session", Client::frame(Client::authentication("nobody")), 444, 30},
        {"444 ssid a number", Client::frame(Value::object({{"code", 444}, {"ssid", 1}})), 444, 30},
        {"201 unknown session", Client::frame(unknownSession), 201, 30},
        {"200 data as object", Client::frame(chatAsObject), 200, 90},
        {"200 data with the frame key", Client::frame(chatWithKey), 200, 90},
        {"200 destId as text", chatWith(textDestId), 200, 90},
        {"200 no hash", chatWith(withoutHash), 200, 90},
        {"200 picture without key", chatWith(pictureWithoutKey), 200, 90},
        {"200 destType 5", chatWith(chat(kBob.id, 5, "x", "h")), 200, 90},
        {"200 msgType 7", chatWith(badMsgType), 200, 90},
        {"200 unknown user", chatWith(chat(999, 0, "x", "h")), 200, 2},
        {"200 unknown group", chatWith(chat(999, 1, "x", "h")), 200, 2},
        {"200 group of others", chatWith(chat(kParentsGroup, 1, "x", "h")), 200, 1},
        {"200 content too long", chatWith(chat(kBob.id, 0, std::string(30000, 'x'), "h")), 200, 90},
        {"201 no destType", Client::frame(Client::request(201, kAnn, Value::object({{"msgId", 0}}))), 201,
         90},
        {"202 list of texts",
         Client::frame(
             Client::request(202, kAnn, Value::object({{"list", Value::array({"1"})}, {"destType", 0}}))),
         202, 90},
        {"202 list not an array",
         Client::frame(Client::request(202, kAnn, Value::object({{"list", 5}, {"destType", 0}}))), 202, 90},
    };

    standin::LongConnectionOptions roomy;
    // The frame limit is raised to 1 MiB so the 30000-character content passes framing and is
    // refused by the chat's own check.
    roomy.maxFrameBytes = 1 << 20; // the long content must reach the chat check, not the frame limit
    startServer(roomy);
    auto ann = logIn(kAnn);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case goes out byte for byte, skipping Client's own framing, so broken markers, keys
        // and terminators reach the server as written.
        ann->sendRaw(c.bytes);
        const Value answer = ann->next();
        ASSERT_TRUE(answer.isDictionary());
        EXPECT_EQ(answer["err"].intValue(), c.err);
        if (c.code) {
            EXPECT_EQ(answer["code"].intValue(), *c.code);
        } else {
            EXPECT_FALSE(answer.contains("code"));
        }
        // No refusal carries a data field, whatever the stage at which it failed.
        EXPECT_FALSE(answer.contains("data"));
    }
    // None of the refused chats was stored, and the same connection still answers a valid pull.
    EXPECT_TRUE(directory->messages.empty());
    ann->send(Client::request(201, kAnn, pull(0)));
    EXPECT_EQ(ann->next()["err"].intValue(), -1) << "the connection still serves";
}

TEST_F(LongConnectionTest, AStoreThatFailsIsAnswered99WithoutData) {
    directory->seed(kAnn.id, kBob.id, "waiting");
    auto bob = logIn(kBob);
    // The pull and the acknowledgement both meet the failing store and are answered with 99, in
    // the order they were sent.
    directory->failReads = true;
    bob->send(Client::request(201, kBob, pull(0)));
    bob->send(Client::request(202, kBob, acknowledgement({1001}, 0)));
    for (int code : {201, 202}) {
        const Value answer = bob->next();
        EXPECT_EQ(answer["code"].intValue(), code);
        EXPECT_EQ(answer["err"].intValue(), 99);
        EXPECT_FALSE(answer.contains("data"));
    }
    directory->failReads = false;
    bob->send(Client::request(201, kBob, pull(0)));
    // The seeded message has id 1001, the one acknowledged during the failure. It still waits, so
    // the failed 202 marked nothing.
    EXPECT_EQ(ids(openPayload(bob->next()["data"], kBob)), std::vector<std::int64_t>{1001})
        << "nothing was marked delivered by the failed acknowledgement";
}

TEST_F(LongConnectionTest, AChatSentForAUserReachesTheRecipientsAsTheirOwnWould) {
    auto bob = logIn(kBob);
    standin::ChatMessage toGroup;
    toGroup.senderId = kAnn.id;
    toGroup.destId = kClassGroup;
    toGroup.destType = 1;
    toGroup.msgType = 1;
    // A 24-character content with msgType 1. The delivery below keeps msgType 1 and names Ann as
    // sender, as if she had sent it herself.
    toGroup.content = "0123456789abcdef01234567";
    std::optional<core::Result<std::int64_t>> sent;
    // sendChat runs on another thread while this thread reads Bob's delivery. join comes only
    // after the read, so the two overlap.
    std::thread admin([&] { sent = server->sendChat(toGroup); }); // as the admin interface calls it
    const Value delivered = bob->next();
    admin.join();
    ASSERT_TRUE(sent.has_value());
    ASSERT_TRUE(*sent);
    ASSERT_EQ(delivered["code"].intValue(), 201);
    const Value page = openPayload(delivered["data"], kBob);
    EXPECT_EQ(page["destType"].intValue(), 1);
    ASSERT_EQ(page["list"].size(), 1u);
    EXPECT_EQ(page["list"][0]["msgId"].integerValue(), **sent);
    EXPECT_EQ(page["list"][0]["uid"].integerValue(), kAnn.id);
    EXPECT_EQ(page["list"][0]["xm"].text(), kAnn.name);
    EXPECT_EQ(page["list"][0]["msgType"].intValue(), 1);
    // Cid is a group member but offline, so the message waits in his queue under the returned id.
    EXPECT_EQ(directory->undelivered[kCid.id].count(**sent), 1u) << "Cid, offline, gets it at the next pull";

    struct Case {
        const char* name;
        std::int64_t from, destId;
        int destType;
        int err;
    };
    // sendChat refuses with the same error codes as a chat request: 2 for unknown ids, 1 when the
    // sender is not a member, 90 for a bad destType. Bob receives none of these.
    for (const Case& c :
         {Case{"unknown sender", 999, kBob.id, 0, 2}, Case{"unknown user", kAnn.id, 999, 0, 2},
          Case{"unknown group", kAnn.id, 999, 1, 2}, Case{"not in the group", kAnn.id, kParentsGroup, 1, 1},
          Case{"destType 3", kAnn.id, kBob.id, 3, 90}}) {
        standin::ChatMessage m;
        m.senderId = c.from;
        m.destId = c.destId;
        m.destType = c.destType;
        m.content = "x";
        const auto refused = server->sendChat(m);
        ASSERT_FALSE(refused) << c.name;
        EXPECT_EQ(refused.error().code, c.err) << c.name;
    }
    EXPECT_FALSE(bob->hasPending());
}

TEST_F(LongConnectionTest, APasswordChangeMovesTheConnectionToTheNewKey) {
    auto bob = logIn(kBob);
    const TestUser renewed{kBob.id, kBob.name, "bob-new-pass", kBob.ssid};
    // Sets Bob's payload key the way the test derives it, md5Hex of md5Hex of the new password.
    // sessionKeyChanged then makes his open connection seal with the new key.
    directory->payloadKeys[kBob.id] = crypto::md5Hex(crypto::md5Hex(renewed.password));
    server->sessionKeyChanged(kBob.ssid);
    ASSERT_TRUE(server->push(kBob.id, 605, Value::array({Value::object({{"type", 1}})})));
    const Value pushed = bob->next();
    EXPECT_TRUE(openPayload(pushed["data"], kBob).isNothing());
    EXPECT_EQ(openPayload(pushed["data"], renewed)[0]["type"].intValue(), 1);
}

TEST_F(LongConnectionTest, FramesMayArriveJoinedOrSplitAndHeartbeatsGetNoAnswer) {
    auto ann = logIn(kAnn);
    // Two frames in one write, with two empty frames between them. The empty frames are
    // heartbeats, so only two answers come back, in order.
    ann->sendRaw(Client::frame(Client::request(201, kAnn, pull(0))) + '\0' + '\0' +
                 Client::frame(Client::request(201, kAnn, pull(1))));
    EXPECT_EQ(openPayload(ann->next()["data"], kAnn)["destType"].intValue(), 0);
    EXPECT_EQ(openPayload(ann->next()["data"], kAnn)["destType"].intValue(), 1)
        << "no answer to the heartbeats";

    const std::string split =
        Client::frame(Client::request(200, kAnn, chat(kBob.id, 0, "in pieces", "h-split")));
    // The frame goes out in 7-byte pieces, with the loop run after each one. The server therefore
    // sees partial frames and must keep the bytes until the NUL.
    for (std::size_t at = 0; at < split.size(); at += 7) {
        ann->sendRaw(split.substr(at, 7));
        loop.runUntilIdle();
    }
    const Value answer = ann->next();
    EXPECT_EQ(answer["code"].intValue(), 200);
    EXPECT_EQ(openPayload(answer["data"], kAnn)["hash"].text(), "h-split");
}

TEST_F(LongConnectionTest, OversizedFrameIsRefusedOnceAndTheNextFrameIsRead) {
    standin::LongConnectionOptions small;
    small.maxFrameBytes = 2048;
    small.maxAuthenticatedFrameBytes = 2048;
    startServer(small);
    auto ann = logIn(kAnn);
    // A 10000-byte frame against a 2048 limit, then a valid pull in the same write. The server
    // answers the oversized frame with 90 once and reads the pull after it normally.
    ann->sendRaw('\xF0' + std::string(10000, 'A') + '\0' +
                 Client::frame(Client::request(201, kAnn, pull(1))));
    const Value refused = ann->next();
    EXPECT_EQ(refused["err"].intValue(), 90);
    const Value next = ann->next();
    EXPECT_EQ(next["code"].intValue(), 201);
    EXPECT_EQ(next["err"].intValue(), -1);
}

TEST_F(LongConnectionTest, SecondLogInOfTheAccountSends306ToTheFirstConnection) {
    auto first = logIn(kAnn);
    auto second = connect();
    // A second connection authenticates the same account with another ssid. The first connection
    // is told with code 306 and err 0.
    second->logIn("ssid-ann-second");
    const Value elsewhere = first->next();
    EXPECT_EQ(elsewhere["code"].intValue(), 306);
    EXPECT_EQ(elsewhere["err"].intValue(), 0);

    second->logIn("ssid-ann-second"); // authenticating again on the same connection is no second log-in
    // Ann is listed online once, and chats now reach the second connection only.
    EXPECT_EQ(server->onlineUsers(), std::vector<std::int64_t>{kAnn.id});

    auto bob = logIn(kBob);
    bob->send(Client::request(200, kBob, chat(kAnn.id, 0, "to the new device", "h")));
    ASSERT_EQ(bob->next()["err"].intValue(), -1);
    EXPECT_EQ(second->next()["code"].intValue(), 201);
    EXPECT_FALSE(first->hasPending());
}

TEST_F(LongConnectionTest, AdminPushesAndSignalsReachTheUser) {
    auto ann = logIn(kAnn);
    const Value notices =
        Value::array({Value::object({{"id", 7}, {"category", 1}, {"title", "Sports day"}})});
    // 604 is accepted as a push code. The pushed data opens with Ann's key and equals what was
    // pushed, and the answer carries err 0.
    ASSERT_TRUE(server->push(kAnn.id, 604, notices));
    const Value pushed = ann->next();
    EXPECT_EQ(pushed["code"].intValue(), 604);
    EXPECT_EQ(pushed["err"].intValue(), 0);
    EXPECT_EQ(openPayload(pushed["data"], kAnn), notices);

    for (int code : {306, 445, 990}) {
        ASSERT_TRUE(server->sendSignal(kAnn.id, code));
        const Value signal = ann->next();
        EXPECT_EQ(signal["code"].intValue(), code);
        EXPECT_EQ(signal["err"].intValue(), 0);
    }

    // push fails for an offline user, an unknown user and code 200, and sendSignal fails for 444.
    // A payload of 40000 characters fails because it would not fit a frame.
    EXPECT_FALSE(server->push(kBob.id, 605, Value::array({}))) << "Bob is offline";
    EXPECT_FALSE(server->push(999, 605, Value::array({})));
    EXPECT_FALSE(server->push(kAnn.id, 200, Value::array({})));
    EXPECT_FALSE(server->sendSignal(kAnn.id, 444));
    EXPECT_FALSE(server->push(kAnn.id, 606, Value::array({std::string(40000, 'r')})))
        << "longer than a frame";

    // From another thread, as the admin interface calls it.
    std::optional<core::Status> fromThread;
    // Called off the loop thread. The push is read before join, and its status is checked after.
    std::thread admin([&] {
        fromThread = server->push(kAnn.id, 605, Value::array({Value::object({{"type", 1}})}));
    });
    EXPECT_EQ(ann->next()["code"].intValue(), 605);
    admin.join();
    ASSERT_TRUE(fromThread.has_value());
    EXPECT_TRUE(*fromThread);
}

// The client hears of an ended session at once, not at its next request, and logs in again on
// the same connection: its deadline to authenticate starts anew.
TEST_F(LongConnectionTest, AnEndedSessionIsToldAtOnceAndTheConnectionMayAuthenticateAgain) {
    auto* clock = dynamic_cast<core::ManualClock*>(&loop.clock());
    ASSERT_NE(clock, nullptr);
    auto later = [&](core::Duration d) {
        clock->advance(d);
        loop.runUntilIdle();
    };
    auto ann = logIn(kAnn);
    // Fifteen seconds pass before the session ends. The 5 seconds later would still be past any
    // deadline counted from the connection's start.
    later(core::seconds(15)); // past the deadline to authenticate of the connection's start
    ASSERT_TRUE(server->expireSession(kAnn.ssid));
    const Value told = ann->next();
    EXPECT_EQ(told["code"].intValue(), 444);
    EXPECT_EQ(told["err"].intValue(), 30);
    EXPECT_TRUE(server->onlineUsers().empty());
    // A session can be expired only once: the second call reports false.
    EXPECT_FALSE(server->expireSession(kAnn.ssid));

    ann->send(Client::request(201, kAnn, pull(0)));
    const Value answer = ann->next();
    EXPECT_EQ(answer["code"].intValue(), 201);
    // After expiry the connection answers with err 30. That holds for a pull and for
    // authenticating again with the ended ssid.
    EXPECT_EQ(answer["err"].intValue(), 30);
    ann->send(Client::authentication(kAnn.ssid));
    EXPECT_EQ(ann->next()["err"].intValue(), 30);
    later(core::seconds(5));
    // Twenty seconds after the connection began, it is still open. Its deadline to authenticate
    // was restarted at expiry, not kept from the start.
    ASSERT_FALSE(ann->closed());
    ann->logIn("ssid-ann-second");
    EXPECT_EQ(server->onlineUsers(), std::vector<std::int64_t>{kAnn.id});

    // A session its own client ended (a log-out) only takes the connection off line.
    auto bob = logIn(kBob);
    // A log-out keeps the session in the directory and takes Bob off line without sending him
    // anything first. His next request is still answered as a 201.
    server->sessionLoggedOut(kBob.ssid);
    EXPECT_EQ(server->onlineUsers(), std::vector<std::int64_t>{kAnn.id});
    EXPECT_TRUE(directory->session(kBob.ssid).has_value());
    bob->send(Client::request(201, kBob, pull(0)));
    EXPECT_EQ(bob->next()["code"].intValue(), 201) << "no word of the log-out before the answer";
}

TEST_F(LongConnectionTest, FaultsTouchOnlyTheMatchingAnswersAndEnd) {
    using Fault = standin::LongConnectionFault;
    auto ann = logIn(kAnn);
    auto bob = logIn(kBob);

    // A fault that garbles Bob's 201 answers only. Requests from another user or with another code
    // pass it untouched.
    ASSERT_TRUE(server->injectFault({.kind = Fault::Kind::Garble, .code = 201, .uid = kBob.id}));
    ann->send(Client::request(201, kAnn, pull(0)));
    EXPECT_EQ(ann->next()["err"].intValue(), -1) << "another user";
    bob->send(Client::request(202, kBob, acknowledgement({}, 0)));
    EXPECT_EQ(bob->next()["code"].intValue(), 202) << "another code";
    bob->send(Client::request(201, kBob, pull(0)));
    bob->send(Client::request(201, kBob, pull(0)));
    // The first matching answer is garbled. The fault is then used up, so the second pull is
    // answered normally.
    EXPECT_EQ(bob->next(), Value("undecodable"));
    EXPECT_EQ(bob->next()["err"].intValue(), -1) << "used up";

    // Forces err 2 on the next 200. The chat is not carried out, so nothing is stored and the
    // answer has no data.
    ASSERT_TRUE(server->injectFault({.kind = Fault::Kind::Error, .code = 200, .err = 2}));
    ann->send(Client::request(200, kAnn, chat(kBob.id, 0, "lost?", "h")));
    const Value forced = ann->next();
    EXPECT_EQ(forced["code"].intValue(), 200);
    EXPECT_EQ(forced["err"].intValue(), 2);
    EXPECT_FALSE(forced.contains("data"));
    EXPECT_TRUE(directory->messages.empty()) << "a forced error does not carry the request out";

    ASSERT_TRUE(
        server->injectFault({.kind = Fault::Kind::Delay, .uid = kAnn.id, .delay = core::seconds(10)}));
    ann->send(Client::request(201, kAnn, pull(0)));
    ann->send(Client::request(201, kAnn, pull(1)));
    bob->send(Client::request(201, kBob, pull(0)));
    EXPECT_EQ(bob->next()["err"].intValue(), -1);
    EXPECT_FALSE(ann->hasPending());
    loop.advance(core::seconds(10));
    EXPECT_EQ(openPayload(ann->next()["data"], kAnn)["destType"].intValue(), 0);
    EXPECT_EQ(openPayload(ann->next()["data"], kAnn)["destType"].intValue(), 1)
        << "order is kept behind a delay";

    ASSERT_TRUE(server->injectFault({.kind = Fault::Kind::Garble, .count = 5}));
    // clearFaults drops a fault that still has uses left, so the next pull is answered normally.
    server->clearFaults();
    ann->send(Client::request(201, kAnn, pull(0)));
    EXPECT_EQ(ann->next()["err"].intValue(), -1);

    // injectFault refuses a fault with no uses and a Delay given no duration.
    EXPECT_FALSE(server->injectFault({.kind = Fault::Kind::Garble, .count = 0}));
    EXPECT_FALSE(server->injectFault({.kind = Fault::Kind::Delay}));
}

} // namespace
} // namespace lc_test
