/*
 * Checks how a number is split into three marked bytes and how these are sent, with and without
 * the logger's acknowledgements. It also checks that no answer stays unread, because a leftover
 * byte would be taken for the start of the next answer.
 */
#include <gtest/gtest.h>

#include "ServiceFixture.h"
#include "service/ServiceExchanges.h"

namespace vkm::test {
namespace {

TEST(ParameterBytes, TwelveBitsLowPartFirst) {
    // 296 is 0x128: its lowest four bits give 0xB8, the middle ones 0xC2 and the highest 0xD1.
    const struct {
        int value;
        std::array<std::uint8_t, 3> bytes;
    } cases[] = {
        {0, {0xB0, 0xC0, 0xD0}},
        {296, {0xB8, 0xC2, 0xD1}},
        {3599, {0xBF, 0xC0, 0xDE}},
        {4095, {0xBF, 0xCF, 0xDF}},
        {904, {0xB8, 0xC8, 0xD3}},
        // Outside 0-4095 only the low twelve bits count: no byte leaves its range.
        {4096, {0xB0, 0xC0, 0xD0}},
        {-1, {0xBF, 0xCF, 0xDF}},
        {-4096, {0xB0, 0xC0, 0xD0}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParameterBytes(c.value), c.bytes) << c.value;
}

class ServiceExchangesTest : public ServiceFixture {};

TEST_F(ServiceExchangesTest, SendParameterTakesEachAcknowledgement) {
    StartLogger();
    SendParameter(program->link, 296);
    EXPECT_EQ(logger->Received(), (sim::Bytes{0xB8, 0xC2, 0xD1}));
    // Every answer was taken: nothing of them is left for the next exchange.
    ASSERT_TRUE(logger->WaitForSent(3, std::chrono::seconds(10)));
    EXPECT_FALSE(program->link.AwaitInput(0));
}

TEST_F(ServiceExchangesTest, DrainInputDropsWhatIsPending) {
    StartLogger();
    program->link.PutByte('Q');
    // The drain starts only after all 32 answer bytes are sent; bytes sent later could arrive
    // after it and fail the last check.
    ASSERT_TRUE(logger->WaitForSent(32, std::chrono::seconds(10)));
    ASSERT_TRUE(program->link.AwaitInput(2000));
    DrainInput(program->link, 10);
    EXPECT_FALSE(program->link.AwaitInput(0));
}

TEST_F(ServiceExchangesTest, MissingAcknowledgementDoesNotStopTheBytes) {
    sim::LoggerConfig config;
    config.faults.silent = true;
    StartLogger(config, kFastTimeScale);
    SendParameter(program->link, 4095);
    EXPECT_EQ(logger->Received(), (sim::Bytes{0xBF, 0xCF, 0xDF}));
}

}  // namespace
}  // namespace vkm::test
