// The shared writer of files for the user: where a name puts the file (folders' links followed,
// the name's own never) and what it refuses, and the check made again just before the rename.

#include "sim/errors.h"
#include "sim/host_files.h"
#include "testing/device_folder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Opening follows links and an unopenable file reads as an empty string, so comparing with the
// expected text also shows that the file is there.
std::string hostFileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// SetUp builds the same tree afresh for each test: one real folder, a regular file beside it,
// links to a folder, to a file and to nothing, and a FIFO.
class HostFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(folder / "real");
        // A relative target is resolved from the folder that holds the link, so this leads to the
        // real folder beside it wherever the scratch folder lies.
        fs::create_directory_symlink("real", folder / "linked-folder");
        std::ofstream(folder / "private.txt") << "private";
        fs::create_symlink("private.txt", folder / "to-file");
        fs::create_symlink("real", folder / "to-folder");
        // A check that follows links would report that nothing exists here, so this one is caught
        // only by looking at the link itself.
        fs::create_symlink("nothing", folder / "to-nothing");
        // Opening a FIFO to write blocks until a reader comes, so the refusal has to come without
        // such an open.
        ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
        std::ofstream(folder / "real/older.png") << "older";
    }

    ScratchFolder folder{"host-files"};
};

TEST_F(HostFiles, PutsTheFileAtItsOwnNameInTheFolderLinksLeadTo) {
    // The expected paths start from the canonical folder, because links in the scratch folder's
    // own path are resolved as well.
    fs::path real = fs::canonical(folder / "real");
    EXPECT_EQ(sim::writableRegularFile(folder / "linked-folder/new.png"), real / "new.png");
    EXPECT_EQ(sim::writableRegularFile(folder / "linked-folder/older.png"), real / "older.png");
    EXPECT_EQ(sim::writableRegularFile(folder / "real/../real/new.png"), real / "new.png");

    std::string dir = folder.string();
    struct Refused {
        std::string path, message;
    } refused[] = {
        {dir + "/to-file", dir + "/to-file is a link: not writing through it"},
        {dir + "/to-folder", dir + "/to-folder is a link: not writing through it"},
        {dir + "/to-nothing", dir + "/to-nothing is a link: not writing through it"},
        {dir + "/linked-folder", dir + "/linked-folder is a link: not writing through it"},
        {dir + "/real", dir + "/real is a folder"},
        {dir + "/real/", dir + "/real/ is a folder"},
        {dir + "/real/..", dir + "/real/.. is a folder"},
        {dir + "/fifo", "cannot write " + dir +
                            "/fifo: it is not a regular file (a FIFO, a device or a socket is "
                            "never replaced)"},
        {dir + "/missing/new.png",
         "cannot write " + dir + "/missing/new.png: there is no folder " + dir + "/missing"},
    };
    for (const Refused& row : refused)
        try {
            sim::writableRegularFile(row.path);
            // This records a failure without leaving the test, so the remaining rows are still
            // tried.
            ADD_FAILURE() << row.path << " was taken";
        } catch (const sim::ScriptError& error) {
            EXPECT_EQ(error.what(), row.message);
        }
    // Messages name the file as the user gave it.
    try {
        sim::writableRegularFile(folder / "to-file", "shared/shot.png");
        ADD_FAILURE() << "the link was taken";
    } catch (const sim::ScriptError& error) {
        // Both sides are C strings here, so EXPECT_EQ would compare their addresses; above, the
        // std::string on one side makes it compare text.
        EXPECT_STREQ(error.what(), "shared/shot.png is a link: not writing through it");
    }
    EXPECT_EQ(hostFileText(folder / "private.txt"), "private");
}

// A link placed at the name while the file is written is left there, unfollowed, and no
// temporary file stays behind.
TEST_F(HostFiles, RefusesALinkPlacedWhileItWrites) {
    fs::path name = folder / "real/picture.png";
    try {
        sim::replaceRegularFile(name, [&](std::FILE* file) {
            // The name was free when writing began, so only a check made after this callback can
            // find the link.
            fs::create_symlink("../private.txt", name);
            std::fputs("picture", file);
            return std::string();
        });
        ADD_FAILURE() << "the file was written";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), name.string() + " is a link: not writing through it");
    }
    // A rename would have put a regular file in the link's place, so the link still being there
    // shows that none happened.
    EXPECT_TRUE(fs::is_symlink(name));
    EXPECT_EQ(hostFileText(folder / "private.txt"), "private");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "real"), {}), 2)
        << "older.png and the link, no partial file";

    // With nothing placed, the file replaces the older one whole, 0644 less the umask.
    mode_t mask = umask(027);
    sim::replaceRegularFile(folder / "real/older.png", [](std::FILE* file) {
        std::fputs("newer", file);
        return std::string();
    });
    // The umask belongs to the whole process, so it is put back before the checks.
    umask(mask);
    EXPECT_EQ(hostFileText(folder / "real/older.png"), "newer");
    // 0644 without the bits of 027 is 0640: the owner reads and writes, the group reads, others
    // get nothing.
    EXPECT_EQ(fs::status(folder / "real/older.png").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

} // namespace
