// How a number cell of the register window is stored in VKM.DBF.
#include <gtest/gtest.h>

#include "data/SiteRegister.h"

namespace vkm {
namespace {

TEST(RegisterNumberText, FourDecimalsRightAlignedInTenCharacters) {
    const struct {
        const char* cell;
        const char* stored;
    } cases[] = {
        {"245", "  245.0000"},
        {"1,25", "    1.2500"},       // decimal comma
        {"1.25", "    1.2500"},
        {" -3,5 ", "   -3.5000"},     // blanks around it
        {"+7", "    7.0000"},
        {"1e2", "  100.0000"},
        {"0.00005", "    0.0001"},    // rounded, not cut
        {"", "    0.0000"},           // empty
        {"abc", "    0.0000"},        // not a number
        {"1,2,5", "    0.0000"},      // only the first comma is a point
        {"12 kg", "    0.0000"},
        {"inf", "    0.0000"},
        {"123456.5", "123456.5000"},  // too wide: the table cuts it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegisterNumberText(QString::fromUtf8(c.cell)), c.stored) << "cell \"" << c.cell << '"';
    }
}

}  // namespace
}  // namespace vkm
