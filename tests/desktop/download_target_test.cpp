// Where downloads are written: owner-only from the first byte, whatever the
// file-creation mask, and onto the chosen name only once whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/download_target.hpp"

namespace quelvar::desktop {
namespace {

namespace fs = std::filesystem;

class DownloadTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quelvar-descargas-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        saved_mask = ::umask(022);  // the usual mask: new files readable by all
    }
    void TearDown() override {
        ::umask(saved_mask);
        fs::remove_all(dir);
    }
    static mode_t mode_of(const fs::path& p) {
        struct stat info {};
        EXPECT_EQ(::stat(p.c_str(), &info), 0) << p;
        return info.st_mode & 07777;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Only the chosen names remain in the folder: no private folder is left behind.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir;
    mode_t saved_mask = 022;
};

TEST_F(DownloadTargetTest, WritesPrivatelyAndLandsOwnerOnly) {
    const fs::path chosen = dir / "quelvar-contribuyentes-20240101000000.json";
    std::ofstream(chosen) << "anterior";  // the user agreed to replace it
    auto target = DownloadTarget::beside(chosen.string());
    ASSERT_TRUE(target) << target.error();
    const fs::path staging = target->staging_path();
    EXPECT_EQ(staging.filename(), chosen.filename());
    EXPECT_EQ(staging.parent_path().parent_path(), dir);
    EXPECT_EQ(mode_of(staging.parent_path()), 0700u);
    std::ofstream(staging) << R"({"ciec":"secreta"})";  // as the web engine writes it, under the mask
    EXPECT_EQ(read(chosen), "anterior");                 // nothing lands before the end
    ASSERT_TRUE(target->commit());
    EXPECT_EQ(read(chosen), R"({"ciec":"secreta"})");
    EXPECT_EQ(mode_of(chosen), 0600u);
    EXPECT_EQ(names(), std::vector<std::string>{chosen.filename().string()});
}

TEST_F(DownloadTargetTest, AFailedOrAbandonedDownloadLeavesNothing) {
    const fs::path chosen = dir / "plantilla-contribuyentes.xlsx";
    {
        auto target = DownloadTarget::beside(chosen.string());
        ASSERT_TRUE(target);
        std::ofstream(target->staging_path()) << "parcial";
        std::ofstream(target->staging_path() + ".wkdownload") << "intermedio";
        target->discard();
        EXPECT_FALSE(target->commit());
    }
    {
        auto target = DownloadTarget::beside(chosen.string());
        ASSERT_TRUE(target);
        std::ofstream(target->staging_path()) << "parcial";
    }  // dropped without an end
    EXPECT_EQ(names(), std::vector<std::string>{});
    EXPECT_FALSE(DownloadTarget::beside((dir / "no-existe" / "a.json").string()));
}

}  // namespace
}  // namespace quelvar::desktop
