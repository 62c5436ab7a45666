// The typed requests between the device and a process: each crosses the socket as it was made,
// and a request of the wrong shape is refused where it is read.

#include "sim/ipc/channel.h"
#include "sim/ipc/protocol.h"
#include "sim/ipc/requests.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace sim::requests;

// As the socket carries it: one line of text.
nlohmann::json acrossTheSocket(const nlohmann::json& message) {
    // Going through text, rather than handing the JSON value over directly, makes a test fail for
    // anything the dumped line loses, such as digits of a number or a character that needs
    // escaping.
    return nlohmann::json::parse(sim::dumpLine(message));
}

TEST(Requests, EveryTouchCrossesTheSocketAsItWasMade) {
    const Target button = Target::view("powerSavingButton");
    // The text spells the number 100 as 1e2, so it can't be rebuilt from the point's coordinates
    // and has to travel beside them.
    const Target point = Target::at({-5.5, 100}, "-5.5,1e2");
    // The rows take in the edges of each shape: a pan of a single point, a slide with no values at
    // all, text holding quotes and a non-ASCII letter, and fractions such as 0.1 and 1e-7f that
    // have no exact binary form.
    const Touch touches[] = {
        Tap{button},
        Tap{point},
        Pan{Target::view("swiper"), {{150, 285}, {150, 320.5}}, true},
        Pan{point, {{0.1, 0.2}}, false},
        Drag{{{160, 390}, {150, 285}, {1e-9, 1e9}}},
        Slide{Target::view("brightnessSlider"), {0.25f, 0.75f, 1e-7f}, false},
        Slide{point, {}, true},
        Type{Target::view("cell.tillDate"), "07:00 \"ü\""},
    };
    for (const Touch& touch : touches)
        for (bool pass : {false, true}) {
            TouchRequest request{touch, pass};
            nlohmann::json encoded = encode(request);
            // Comparing the decoded request with the original says nothing about the op, so it is
            // checked on the encoded message.
            EXPECT_EQ(encoded.at("op"), sim::protocol::opTouch);
            EXPECT_EQ(decodeTouch(acrossTheSocket(encoded)), request) << encoded.dump();
        }
}

TEST(Requests, ATouchLandsAtItsTargetOrADragsFirstPoint) {
    EXPECT_EQ(landingOf(Tap{Target::view("swiper")}), Target::view("swiper"));
    EXPECT_EQ(landingOf(Slide{Target::at({3, 4}, "3,4"), {0.5f}, false}),
              Target::at({3, 4}, "3,4"));
    // A drag has no target of its own, so its landing is made from the first point, here 1,2. Only
    // the point is compared, which leaves the written text of such a landing open.
    EXPECT_EQ(landingOf(Drag{{{1, 2}, {3, 4}}}).point, (Point{1, 2}));
}

TEST(Requests, QueriesCrossTheSocketAsTheyWereMade) {
    // The empty view name is a query in its own right: it must come back as a ViewQuery holding
    // "", not as an Inspect or as an error.
    for (const Query& query :
         {Query{Inspect{"windows"}}, Query{ViewQuery{"titleLabel"}}, Query{ViewQuery{""}}}) {
        nlohmann::json encoded = encode(query);
        EXPECT_EQ(encoded.at("op"), sim::protocol::opInspect);
        EXPECT_EQ(decodeQuery(acrossTheSocket(encoded)), query) << encoded.dump();
    }
}

TEST(Requests, ARequestOfTheWrongShapeIsRefusedWhereItIsRead) {
    // A drag of one point is refused although a pan of one point is taken. A missing `pass` is
    // refused too instead of counting as false, and a point must be exactly two numbers, so [1],
    // [1,2,3] and ["1","2"] all fail.
    const char* touches[] = {
        R"({"kind":"pinch","pass":false})",
        R"({"kind":"tap","pass":false})",
        R"({"kind":"tap","target":{"point":[1],"written":"1"},"pass":false})",
        R"({"kind":"tap","target":{"point":[1,2,3],"written":"1,2,3"},"pass":false})",
        R"({"kind":"tap","target":{"point":["1","2"],"written":"1,2"},"pass":false})",
        R"({"kind":"tap","target":{"id":"x"}})",
        R"({"kind":"drag","points":[[1,2]],"pass":false})",
        R"({"kind":"drag","points":{"a":1},"pass":false})",
        R"({"kind":"slide","target":{"id":"x"},"values":["half"],"release":false,"pass":false})",
        R"({"kind":"type","target":{"id":"x"},"pass":false})",
    };
    // The library's own JSON exceptions don't derive from std::runtime_error. A row that isn't
    // valid JSON therefore fails the test instead of passing by accident, and a decoder must not
    // let the library's type or missing-key errors through as they are.
    for (const char* touch : touches)
        EXPECT_THROW(decodeTouch(nlohmann::json::parse(touch)), std::runtime_error) << touch;
    EXPECT_THROW(decodeQuery(nlohmann::json::parse(R"({"op":"inspect"})")), std::runtime_error);
    EXPECT_THROW(decodeQuery(nlohmann::json::parse(R"({"view":3})")), std::runtime_error);
}

TEST(Requests, ARefusalComesBackApartFromAFailure) {
    // Both rounds have `ok` false, so `refused` alone tells the two kinds of answer apart, and the
    // error text has to survive either way.
    for (bool refused : {false, true}) {
        sim::protocol::Reply reply;
        reply.ok = false;
        reply.refused = refused;
        reply.error = "no view swiper";
        sim::protocol::Reply back =
            sim::protocol::decodeReply(acrossTheSocket(sim::protocol::encodeReply(reply)));
        EXPECT_FALSE(back.ok);
        EXPECT_EQ(back.refused, refused);
        EXPECT_EQ(back.error, "no view swiper");
    }
    // What passedOn reads from the answer is the flag given to touchAnswer, so both values are
    // sent across.
    EXPECT_TRUE(passedOn(acrossTheSocket(touchAnswer(true))));
    EXPECT_FALSE(passedOn(acrossTheSocket(touchAnswer(false))));
}

} // namespace
