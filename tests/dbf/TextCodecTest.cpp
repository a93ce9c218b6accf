// The table tool's code pages.
#include <gtest/gtest.h>

#include "TextCodec.h"

namespace vkm::dbftool {
namespace {

// Checks the code pages of the table tool: each codec turns all 256 byte values into UTF-8 and
// back without loss, and answers std::nullopt for characters it cannot hold and for broken UTF-8.
TEST(TextCodecTest, EveryByteComesBackUnchanged) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    for (const std::string name : {"windows-1250", "windows-1252", "iso-8859-2", "cp852"}) {
        SCOPED_TRACE(name);
        const TextCodec* codec = TextCodec::Named(name);
        ASSERT_NE(codec, nullptr);
        EXPECT_EQ(codec->FromUtf8(codec->ToUtf8(all)), all);
    }
}

TEST(TextCodecTest, CharactersOutsideTheCodePageAreRefused) {
    const std::pair<std::string, std::string> cases[] = {
        {"windows-1250", "Жук"},      {"windows-1252", "č"}, {"iso-8859-2", "5 €"}, {"cp852", "€"},
        {"cp852", "a\xC3"},            // cut off sequence
        {"windows-1252", "\xC0\xAF"},  // overlong
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name + " " + text);
        EXPECT_EQ(TextCodec::Named(name)->FromUtf8(text), std::nullopt);
    }
}

TEST(TextCodecTest, NamesIgnoreLetterCase) {
    // Comparing pointers shows that two names of a code page lead to one shared codec, not to
    // equal copies; an unsupported name gives null.
    EXPECT_EQ(TextCodec::Named("CP1250"), &TextCodec::Default());
    EXPECT_EQ(TextCodec::Named("Latin2"), TextCodec::Named("iso-8859-2"));
    EXPECT_EQ(TextCodec::Named("utf-8"), nullptr);
}

}  // namespace
}  // namespace vkm::dbftool
