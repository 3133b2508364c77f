/*
 * Checks how embedded assets and icon images are turned into the context that describes the
 * application and its window. Assets are held to strict rules, and breaking one fails the whole
 * context, while an unusable icon is merely dropped. The tests therefore read the result only
 * after asserting that it succeeded.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/context.hpp"

namespace quelvar::ui {
namespace {

const std::vector<unsigned char> kStream{0x0f, 0x02, 0x80, 0x68, 0x65, 0x6c, 0x6c, 0x6f, 0x03};
const std::vector<unsigned char> kPng{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
const std::vector<unsigned char> kNotPng{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};

TEST(ApplicationContext, DescribesTheOneWindowAndTheProduct) {
    const std::vector<EmbeddedAsset> assets{{"/index.html", kStream}, {"/assets/a.js", kStream}};
    // Two of the four are unusable: size 32 has bytes that are not a PNG, and size 0 is no size.
    // 256 comes before 16 here so that the checks below prove the sorting.
    const std::vector<IconImage> icons{{256, kPng}, {32, kNotPng}, {0, kPng}, {16, kPng}};
    auto ctx = generated_context(assets, icons);
    ASSERT_TRUE(ctx.ok()) << ctx.error();
    EXPECT_EQ(ctx->product_name, "Quelvar");
    EXPECT_EQ(ctx->version, "1.0.0");
    EXPECT_EQ(ctx->identifier, "mx.quelvar.desktop");
    ASSERT_EQ(ctx->windows.size(), 1u);
    EXPECT_EQ(ctx->windows[0].label, "main");
    EXPECT_EQ(ctx->windows[0].page, "index.html");
    EXPECT_EQ(ctx->windows[0].title, "Quelvar");
    EXPECT_EQ(ctx->windows[0].width, 800);
    EXPECT_EQ(ctx->windows[0].height, 600);
    EXPECT_EQ(ctx->assets.size(), 2u);
    // Unreadable icons are left out; the others stay, smallest first.
    ASSERT_EQ(ctx->icons.size(), 2u);
    EXPECT_EQ(ctx->icons[0].size, 16);
    EXPECT_EQ(ctx->icons[1].size, 256);
}

TEST(ApplicationContext, FailsWhenThePageCannotBeServed) {
    const std::vector<EmbeddedAsset> no_page{{"/assets/a.js", kStream}};
    auto ctx = generated_context(no_page, {});
    ASSERT_FALSE(ctx.ok());
    // The error has to name the absent page, not just report a failure.
    EXPECT_NE(ctx.error().find("/index.html"), std::string::npos);

    // The page is present this time; the second path lacks its leading slash, and that alone fails
    // the context.
    const std::vector<EmbeddedAsset> bad_path{{"/index.html", kStream}, {"assets/a.js", kStream}};
    EXPECT_FALSE(generated_context(bad_path, {}).ok());
}

TEST(ApplicationContext, NoIconsMeansNoWindowIcon) {
    const std::vector<EmbeddedAsset> assets{{"/index.html", kStream}};
    auto ctx = generated_context(assets, {});
    ASSERT_TRUE(ctx.ok());
    EXPECT_TRUE(ctx->icons.empty());
}

}  // namespace
}  // namespace quelvar::ui
