#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <gtest/gtest.h>
#include "platform/image.h"

namespace fs = std::filesystem;
using namespace plat;

// A picture is written beside its name and renamed over it: whoever reads the name meanwhile
// finds the old picture or the new one, whole, and a failed write leaves nothing behind.
TEST(ImageFiles, SavedPictureReplacesTheOldWholeAndLeavesNoTemporary) {
    const fs::path dir = fs::path(::testing::TempDir()) / "image_files";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "shot.png").string();
    Image small(8, 4, 4), big(40, 20, 4);
    big.set_pixel(3, 2, glm::vec4(1, 0, 0, 1));
    ASSERT_TRUE(small.save_png(path));
    std::ifstream reader(path, std::ios::binary);  // opened before the new picture is written
    const auto old_size = fs::file_size(path);
    ASSERT_TRUE(big.save_png(path));
    const std::string seen((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seen.size(), old_size);  // the old picture, whole, not the new one over it
    auto old_back = Image::load_bytes(reinterpret_cast<const uint8_t*>(seen.data()), seen.size());
    ASSERT_NE(old_back, nullptr);
    EXPECT_EQ(old_back->width(), 8);
    auto back = Image::load_file(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 40);
    EXPECT_EQ(back->height(), 20);
    EXPECT_EQ(back->get_pixel(3, 2), glm::vec4(1, 0, 0, 1));
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir)) { ++files; EXPECT_EQ(e.path().filename(), "shot.png"); }
    EXPECT_EQ(files, 1);

    EXPECT_FALSE(big.save_png((dir / "no_such_folder" / "shot.png").string()));
    EXPECT_FALSE(Image().save_png(path));  // nothing to write: the old picture stays
    EXPECT_EQ(Image::load_file(path)->width(), 40);
    fs::remove_all(dir);
}
