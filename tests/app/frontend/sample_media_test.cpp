/*
 * Seeds a photo folder and a camera folder from the sample pictures in the source tree. It checks
 * that each folder gets two pictures that decode, and that seeding again does not refill a folder
 * the user has emptied.
 */
#include "cmake/build_paths.h"
#include "frontend/SampleMedia.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/graphics/Image.h"
#include "platform/media/PhotoLibrary.h"

#include <gtest/gtest.h>
#include <string>

using namespace school;

TEST(SampleMediaTest, AFirstStartFillsTheAlbumAndTheCameraOnceWithPicturesThatOpen) {
    foundation::TemporaryDirectory dir;
    const std::string samples = std::string(SC_SOURCE_DIR) + "/resources/samples";
    const std::string photos = dir.file("Photos"), camera = dir.file("Camera");
    // The test expects success even though the last entry of the list is an empty path.
    ASSERT_TRUE(seedMediaFolders(samples, {photos, camera, ""}));
    for (const auto& folder : {photos, camera}) {
        const auto pictures = media::pictureFilesIn(folder);
        ASSERT_EQ(pictures.size(), 2u) << folder;
        for (const auto& picture : pictures)
            EXPECT_TRUE(graphics::Image::fromFile(picture)) << picture;
    }

    // The user emptied the album: the next start leaves it empty.
    for (const auto& picture : media::pictureFilesIn(photos))
        ASSERT_TRUE(foundation::FileManager::remove(picture));
    ASSERT_TRUE(seedMediaFolders(samples, {photos, camera}));
    // The emptied album staying empty shows that seeding happens once per folder, while the camera
    // keeps its two pictures.
    EXPECT_TRUE(media::pictureFilesIn(photos).empty());
    EXPECT_EQ(media::pictureFilesIn(camera).size(), 2u);
}
