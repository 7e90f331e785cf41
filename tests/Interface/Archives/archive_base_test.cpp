// Model files as archives of a work folder: packing and extracting, what a hostile archive may
// not do (and hostile files in a model file's place), a failed pack, cleaning, two archives of one
// file and the file collector.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Archives/archive_base.hpp"
#include "Providers/Contracts/profile_file.hpp"
#include "tests/support/hostile_files.hpp"
#include "tests/support/small_disk.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;

namespace {

using Base = CorvaneInterfaceArchivesArchiveBase;

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

Ref<Base> archive_for(const std::string& path) {
    auto file = adopt(g_file_new_for_path(path.c_str()));
    return adopt(corvane_interface_archives_archive_base_new(file.get()));
}

std::string work_of(Base* archive) {
    CString path(g_file_get_path(corvane_interface_archives_archive_base_get_unarchived_location(archive)));
    return path.get();
}

// One entry of a hand-made archive.
struct Entry {
    std::string name;
    mode_t type = AE_IFREG;
    std::string data;     // regular files
    std::string target;   // symbolic and hard links
};

// Writes `entries` as an archive of `format` (ARCHIVE_FORMAT_ZIP or a tar) with an optional gzip filter.
void write_archive(const std::string& path, const std::vector<Entry>& entries, bool tar_gz = false) {
    struct archive* a = archive_write_new();
    if (tar_gz) {
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_gzip(a);
    } else {
        archive_write_set_format_zip(a);
    }
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const auto& e : entries) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, e.type == AE_IFDIR ? 0755 : 0644);
        if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.target.c_str());
        if (e.type == AE_IFREG && !e.target.empty()) archive_entry_set_hardlink(entry, e.target.c_str());
        if (e.type == AE_IFCHR) archive_entry_set_rdev(entry, makedev(1, 3));
        archive_entry_set_size(entry, e.type == AE_IFREG && e.target.empty() ? la_int64_t(e.data.size()) : 0);
        ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << archive_error_string(a);
        if (e.type == AE_IFREG && e.target.empty()) archive_write_data(a, e.data.data(), e.data.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// Name and content of every regular entry of an archive file.
std::vector<std::pair<std::string, std::string>> entries_of(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> out;
    struct archive* a = archive_read_new();
    archive_read_support_format_all(a);
    archive_read_support_filter_all(a);
    EXPECT_EQ(archive_read_open_filename(a, path.c_str(), 10240), ARCHIVE_OK);
    struct archive_entry* entry;
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
        std::string data(size_t(archive_entry_size(entry)), '\0');
        if (!data.empty()) archive_read_data(a, data.data(), data.size());
        out.emplace_back(archive_entry_pathname(entry), data);
    }
    archive_read_free(a);
    return out;
}

// Every path below `root` (relative), links not followed.
std::set<std::string> tree(const std::string& root, const std::string& below = "") {
    std::set<std::string> out;
    GDir* dir = g_dir_open((root + below).c_str(), 0, nullptr);
    if (!dir) return out;
    while (const char* name = g_dir_read_name(dir)) {
        std::string rel = below + "/" + name;
        out.insert(rel);
        struct stat st;
        if (lstat((root + rel).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            for (const auto& p : tree(root, rel)) out.insert(p);
    }
    g_dir_close(dir);
    return out;
}

class ArchiveBaseTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string model = dir.file("shop.cvn");
    std::string outside = dir.file("outside");
    void SetUp() override { ASSERT_EQ(g_mkdir(outside.c_str(), 0755), 0); }

    // Opens `model` (written by the test) in a prepared archive: returns the extraction's outcome.
    bool open(Ref<Base>& archive, GError** error = nullptr) {
        archive = archive_for(model);
        EXPECT_TRUE(corvane_interface_archives_archive_base_prepare(archive.get(), nullptr));
        return corvane_interface_archives_archive_base_open_archive(archive.get(), error);
    }
};

}  // namespace

TEST_F(ArchiveBaseTest, PrepareMakesFolderAndFileAndSavePacksEveryFileUnderItsRelativeName) {
    const std::string nested = dir.file("Models/deeper/shop.cvn");
    auto archive = archive_for(nested);
    EXPECT_FALSE(corvane_interface_archives_archive_base_is_opened(archive.get()));
    ASSERT_TRUE(corvane_interface_archives_archive_base_prepare(archive.get(), nullptr));
    const std::string work = work_of(archive.get());
    EXPECT_EQ(work, dir.file("Models/deeper/.~lock.corvane.shop.cvn"));
    EXPECT_TRUE(corvane_interface_archives_archive_base_is_opened(archive.get()));
    EXPECT_EQ(test::read_file(nested), "");
    ASSERT_EQ(g_mkdir((work + "/Images").c_str(), 0755), 0);
    test::write_file(work + "/content.json", "{\"nodes\": []}");
    test::write_file(work + "/Images/a.png", std::string(200000, 'x'));
    ASSERT_EQ(symlink(outside.c_str(), (work + "/elsewhere").c_str()), 0);
    GError* error = nullptr;
    ASSERT_TRUE(corvane_interface_archives_archive_base_save_archive(archive.get(), &error)) << error->message;
    EXPECT_FALSE(exists(nested + ".tmp"));
    auto entries = entries_of(nested);
    std::set<std::string> names;
    for (const auto& [name, data] : entries) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"content.json", "Images/a.png"}));  // no folder, no link

    // Round trip: a fresh work folder gets the same files back.
    ASSERT_TRUE(corvane_interface_archives_archive_base_clean(archive.get(), nullptr));
    EXPECT_FALSE(exists(work));
    auto again = archive_for(nested);
    ASSERT_TRUE(corvane_interface_archives_archive_base_prepare(again.get(), nullptr));
    ASSERT_TRUE(corvane_interface_archives_archive_base_open_archive(again.get(), &error)) << error->message;
    EXPECT_EQ(test::read_file(work + "/content.json"), "{\"nodes\": []}");
    EXPECT_EQ(test::read_file(work + "/Images/a.png"), std::string(200000, 'x'));
    struct stat st;
    ASSERT_EQ(stat((work + "/Images/a.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(ArchiveBaseTest, SavingKeepsThePermissionsOfTheFileItReplaces) {
    auto archive = archive_for(model);
    ASSERT_TRUE(corvane_interface_archives_archive_base_prepare(archive.get(), nullptr));
    ASSERT_EQ(chmod(model.c_str(), 0600), 0);
    test::write_file(work_of(archive.get()) + "/content.json", "{}");
    ASSERT_TRUE(corvane_interface_archives_archive_base_save_archive(archive.get(), nullptr));
    struct stat st;
    ASSERT_EQ(stat(model.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ArchiveBaseTest, AGzippedTarIsReadLikeAZip) {
    write_archive(model, {{"content.json", AE_IFREG, "{\"a\": 1}"}, {"Images", AE_IFDIR}}, true);
    Ref<Base> archive;
    GError* error = nullptr;
    ASSERT_TRUE(open(archive, &error)) << error->message;
    EXPECT_EQ(test::read_file(work_of(archive.get()) + "/content.json"), "{\"a\": 1}");
    struct stat st;
    ASSERT_EQ(stat((work_of(archive.get()) + "/Images").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);  // a folder stays enterable
}

TEST_F(ArchiveBaseTest, AFileThatIsNoArchiveFailsAndLeavesTheWorkFolderUntilClose) {
    test::write_file(model, "just text, no archive");
    Ref<Base> archive;
    GError* error = nullptr;
    EXPECT_FALSE(open(archive, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_FAILED));
    EXPECT_TRUE(g_str_has_prefix(error->message, ("Error opening " + model + ": ").c_str())) << error->message;
    g_error_free(error);
    EXPECT_TRUE(exists(work_of(archive.get())));
    ASSERT_TRUE(corvane_interface_archives_archive_base_clean(archive.get(), nullptr));
    EXPECT_FALSE(exists(work_of(archive.get())));
    // Closing again, with the folder gone, is no error.
    EXPECT_TRUE(corvane_interface_archives_archive_base_clean(archive.get(), nullptr));
}

// Each hostile archive writes nothing outside the work folder and leaves the model file as it was.
TEST_F(ArchiveBaseTest, HostileEntriesWriteNothingOutsideTheWorkFolder) {
    const std::string absolute = outside + "/absolute.txt";
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::set<std::string> inside;  // what the work folder holds afterwards
        bool tar = false;              // ZIP has no device entries
    };
    const std::vector<Case> cases = {
        {"dot-dot", {{"../x", AE_IFREG, "evil"}, {"a/../../y", AE_IFREG, "evil"}, {"ok.txt", AE_IFREG, "fine"}},
         {"/ok.txt"}},
        {"absolute name", {{absolute, AE_IFREG, "evil"}, {"ok.txt", AE_IFREG, "fine"}}, {"/ok.txt"}},
        {"symlink then a file through it",
         {{"link", AE_IFLNK, "", outside}, {"link/x", AE_IFREG, "evil"}},
         {"/link", "/link/x"}},
        {"hard link and device", {{"ok.txt", AE_IFREG, "fine"}, {"hard", AE_IFREG, "", "/etc/passwd"}, {"dev", AE_IFCHR}},
         {"/ok.txt"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_archive(model, c.entries, c.tar);
        const std::string before = test::read_file(model);
        Ref<Base> archive;
        open(archive);
        const std::string work = work_of(archive.get());
        std::set<std::string> got = tree(work);
        EXPECT_EQ(got, c.inside);
        EXPECT_TRUE(tree(outside).empty());
        EXPECT_FALSE(exists(dir.file("x")));
        EXPECT_FALSE(exists(dir.file("y")));
        EXPECT_EQ(test::read_file(model), before);
        struct stat st;
        if (c.inside.count("/link")) {
            ASSERT_EQ(lstat((work + "/link").c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));  // a folder of its own, not the link
        }
        ASSERT_TRUE(corvane_interface_archives_archive_base_clean(archive.get(), nullptr));
    }
}

TEST_F(ArchiveBaseTest, ANameInsideALinkPlantedInTheWorkFolderIsSkipped) {
    write_archive(model, {{"planted/x", AE_IFREG, "evil"}, {"ok.txt", AE_IFREG, "fine"}});
    auto archive = archive_for(model);
    ASSERT_TRUE(corvane_interface_archives_archive_base_prepare(archive.get(), nullptr));
    const std::string work = work_of(archive.get());
    ASSERT_EQ(symlink(outside.c_str(), (work + "/planted").c_str()), 0);
    ASSERT_TRUE(corvane_interface_archives_archive_base_open_archive(archive.get(), nullptr));
    EXPECT_TRUE(tree(outside).empty());
    EXPECT_EQ(test::read_file(work + "/ok.txt"), "fine");
}

TEST_F(ArchiveBaseTest, CloseRemovesLinksWithoutFollowingThem) {
    test::write_file(outside + "/keep.txt", "mine");
    write_archive(model, {{"out", AE_IFLNK, "", outside}, {"content.json", AE_IFREG, "{}"}});
    Ref<Base> archive;
    ASSERT_TRUE(open(archive));
    const std::string work = work_of(archive.get());
    // A link someone put into the work folder by hand, to a folder and to a file.
    ASSERT_EQ(symlink(outside.c_str(), (work + "/by-hand").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/keep.txt").c_str(), (work + "/file-link").c_str()), 0);
    GError* error = nullptr;
    ASSERT_TRUE(corvane_interface_archives_archive_base_clean(archive.get(), &error)) << error->message;
    EXPECT_FALSE(exists(work));
    EXPECT_EQ(test::read_file(outside + "/keep.txt"), "mine");
}

TEST_F(ArchiveBaseTest, AWorkFolderThatIsALinkIsRefusedAndCleanDropsOnlyTheLink) {
    test::write_file(outside + "/keep.txt", "mine");
    auto archive = archive_for(model);
    const std::string work = work_of(archive.get());
    ASSERT_EQ(symlink(outside.c_str(), work.c_str()), 0);
    GError* error = nullptr;
    EXPECT_FALSE(corvane_interface_archives_archive_base_prepare(archive.get(), &error));
    g_clear_error(&error);
    ASSERT_TRUE(corvane_interface_archives_archive_base_clean(archive.get(), nullptr));
    EXPECT_FALSE(exists(work));
    EXPECT_EQ(test::read_file(outside + "/keep.txt"), "mine");
}

TEST_F(ArchiveBaseTest, AFailedPackLeavesTheModelFileAsItWas) {
    auto archive = archive_for(model);
    ASSERT_TRUE(corvane_interface_archives_archive_base_prepare(archive.get(), nullptr));
    const std::string work = work_of(archive.get());
    test::write_file(work + "/content.json", "{\"saved\": true}");
    ASSERT_TRUE(corvane_interface_archives_archive_base_save_archive(archive.get(), nullptr));
    const std::string saved = test::read_file(model);

    // Packing fails halfway: the work folder has gone.
    ASSERT_TRUE(corvane_interface_archives_archive_base_clean(archive.get(), nullptr));
    GError* error = nullptr;
    EXPECT_FALSE(corvane_interface_archives_archive_base_save_archive(archive.get(), &error));
    g_clear_error(&error);
    EXPECT_EQ(test::read_file(model), saved);
    EXPECT_FALSE(exists(model + ".tmp"));

    // A file of the user's named like a temporary one beside the model is not touched.
    ASSERT_TRUE(corvane_interface_archives_archive_base_prepare(archive.get(), nullptr));
    test::write_file(model + ".tmp", "the user's own");
    test::write_file(work + "/content.json", "{\"saved\": true}");
    ASSERT_TRUE(corvane_interface_archives_archive_base_save_archive(archive.get(), nullptr));
    EXPECT_EQ(test::read_file(model + ".tmp"), "the user's own");
    EXPECT_EQ(entries_of(model), (std::vector<std::pair<std::string, std::string>>{{"content.json", "{\"saved\": true}"}}));
}

// No new file can be made beside the model (its disk takes no file more): the pack fails with the
// disk's reason and the model stays as it was.
TEST_F(ArchiveBaseTest, APackThatCannotMakeItsNewFileLeavesTheModelFileAsItWas) {
    test::SmallDisk disk(256, 64);
    if (!disk.ready()) GTEST_SKIP() << "no right to mount a small file system here";
    const std::string kept = disk.file("kept.cvn");
    auto archive = archive_for(kept);
    ASSERT_TRUE(corvane_interface_archives_archive_base_prepare(archive.get(), nullptr));
    test::write_file(work_of(archive.get()) + "/content.json", "{\"saved\": true}");
    ASSERT_TRUE(corvane_interface_archives_archive_base_save_archive(archive.get(), nullptr));
    const std::string saved = test::read_file(kept);
    // Every file the disk can hold is taken.
    for (int i = 0; i < 1000; i++) {
        const std::string filler = disk.file("filler-" + std::to_string(i));
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) break;
        close(fd);
    }
    GError* error = nullptr;
    EXPECT_FALSE(corvane_interface_archives_archive_base_save_archive(archive.get(), &error));
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->message).find("No space left on device"), std::string::npos) << error->message;
    g_clear_error(&error);
    EXPECT_EQ(test::read_file(kept), saved);
    corvane_interface_archives_archive_base_clean(archive.get(), nullptr);
}

TEST_F(ArchiveBaseTest, FilesWhoseLastReferenceWentAreDeletedBeforePacking) {
    auto archive = archive_for(model);
    ASSERT_TRUE(corvane_interface_archives_archive_base_prepare(archive.get(), nullptr));
    const std::string work = work_of(archive.get());
    test::write_file(outside + "/picture.png", "png");
    auto source = adopt(g_file_new_for_path((outside + "/picture.png").c_str()));
    auto copy = adopt(g_file_new_for_path((work + "/picture.png").c_str()));
    ASSERT_TRUE(corvane_interface_archives_archive_base_copy_file(archive.get(), source.get(), copy.get(), nullptr));
    auto* collector = corvane_interface_archives_archive_base_get_file_collector(archive.get());
    EXPECT_EQ(corvane_interface_archives_file_collector_file_references(collector, copy.get()), 1);
    corvane_interface_archives_file_collector_ref_file(collector, copy.get());
    corvane_interface_archives_file_collector_unref_file(collector, copy.get());
    corvane_interface_archives_file_collector_unref_file(collector, copy.get());
    EXPECT_EQ(corvane_interface_archives_file_collector_file_references(collector, copy.get()), 0);
    // Outside the work folder nothing is ever marked.
    corvane_interface_archives_file_collector_mark_for_deletion(collector, source.get());
    test::write_file(work + "/content.json", "{}");
    ASSERT_TRUE(corvane_interface_archives_archive_base_save_archive(archive.get(), nullptr));
    EXPECT_FALSE(exists(work + "/picture.png"));
    EXPECT_EQ(test::read_file(outside + "/picture.png"), "png");
    EXPECT_EQ(entries_of(model), (std::vector<std::pair<std::string, std::string>>{{"content.json", "{}"}}));

    // A reference after the mark takes the file off the list.
    ASSERT_TRUE(corvane_interface_archives_archive_base_copy_file(archive.get(), source.get(), copy.get(), nullptr));
    corvane_interface_archives_file_collector_unref_file(collector, copy.get());
    corvane_interface_archives_file_collector_ref_file(collector, copy.get());
    ASSERT_TRUE(corvane_interface_archives_archive_base_save_archive(archive.get(), nullptr));
    EXPECT_TRUE(exists(work + "/picture.png"));
}

namespace {

// A ZIP of one entry of `bytes` zero bytes (deflated to a small file), written a block at a time.
void write_zeros(const std::string& path, const std::string& name, size_t bytes) {
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, la_int64_t(bytes));
    ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK);
    const std::string block(1 << 20, '\0');
    for (size_t done = 0; done < bytes; done += block.size())
        archive_write_data(a, block.data(), std::min(block.size(), bytes - done));
    archive_entry_free(entry);
    archive_write_close(a);
    archive_write_free(a);
}

// A tar header block for a regular file (or `type`) of `size` bytes; sizes of 8 GiB and more are
// written in the base-256 form that ustar's octal field cannot hold.
std::string tar_header(const std::string& name, guint64 size, char type = '0') {
    std::string h(512, '\0');
    h.replace(0, name.size(), name);
    h.replace(100, 7, "0000644");
    h.replace(108, 7, "0000000");
    h.replace(116, 7, "0000000");
    if (size < (guint64(1) << 33)) {
        char octal[13];
        g_snprintf(octal, sizeof octal, "%011llo", static_cast<unsigned long long>(size));
        h.replace(124, 11, octal);
    } else {
        h[124] = char(0x80);
        for (int i = 0; i < 8; i++) h[135 - i] = char((size >> (8 * i)) & 0xff);
    }
    h.replace(136, 11, "00000000000");
    h[156] = type;
    h.replace(257, 6, std::string("ustar\0", 6));
    h.replace(263, 2, "00");
    h.replace(148, 8, "        ");
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    char check[8];
    g_snprintf(check, sizeof check, "%06o", sum);
    h.replace(148, 7, std::string(check, 6) + '\0');
    return h;
}

// A zstd frame (written by hand, so that gigabytes of zeros cost a few bytes each 128 KiB): the
// pieces in order, text as raw blocks and runs of zeros as RLE blocks.
struct Piece {
    std::string text;
    guint64 zeros = 0;
};
std::string zstd_frame(const std::vector<Piece>& pieces) {
    const guint32 max_block = 128 * 1024;
    std::string out("\x28\xb5\x2f\xfd", 4);
    out += '\0';           // no content size, no checksum, no dictionary, a window descriptor follows
    out += char(7 << 3);   // a window of 2^17 bytes
    std::vector<std::pair<std::string, guint32>> blocks;  // raw bytes, or an RLE run (empty text)
    for (const auto& p : pieces) {
        for (size_t at = 0; at < p.text.size(); at += max_block)
            blocks.emplace_back(p.text.substr(at, max_block), 0);
        for (guint64 left = p.zeros; left > 0;) {
            const guint32 run = guint32(std::min<guint64>(left, max_block));
            blocks.emplace_back("", run);
            left -= run;
        }
    }
    for (size_t i = 0; i < blocks.size(); i++) {
        const bool rle = blocks[i].first.empty();
        const guint32 size = rle ? blocks[i].second : guint32(blocks[i].first.size());
        const guint32 header = (size << 3) | (rle ? 2u : 0u) | (i + 1 == blocks.size() ? 1u : 0u);
        out += char(header & 0xff);
        out += char((header >> 8) & 0xff);
        out += char((header >> 16) & 0xff);
        out += rle ? std::string(1, '\0') : blocks[i].first;
    }
    return out;
}

// A zstd-compressed tar: `skipped` entries of zeros named "../skip<n>" (names extraction refuses),
// each declaring its size, then a valid "content.json".
void write_skipping_tar(const std::string& path, const std::vector<guint64>& skipped) {
    std::vector<Piece> pieces;
    for (size_t i = 0; i < skipped.size(); i++) {
        pieces.push_back({tar_header("../skip" + std::to_string(i), skipped[i])});
        pieces.push_back({"", (skipped[i] + 511) / 512 * 512});
    }
    const std::string content = "{\"version\": \"1\", \"nodes\": []}";
    std::string tail = tar_header("content.json", content.size()) + content;
    tail.append((512 - content.size() % 512) % 512, '\0');
    tail.append(1024, '\0');
    pieces.push_back({tail});
    test::write_file(path, zstd_frame(pieces));
}

// Bytes of the regular files below `root`.
gint64 bytes_below(const std::string& root) {
    gint64 total = 0;
    for (const auto& rel : tree(root)) {
        struct stat st;
        if (lstat((root + rel).c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += st.st_size;
    }
    return total;
}

}  // namespace

// Model files a hostile or damaged folder may hold. Each is answered at once (nothing waits on a
// FIFO), writes no more than a model holds, keeps the model file as it was, and leaves no work
// folder behind once cleaned.
TEST_F(ArchiveBaseTest, HostileModelFilesAreAnsweredAtOnceAndLeaveNothingBehind) {
    struct Case {
        const char* what;
        std::function<void()> make;
        bool opens;                // extraction succeeds (the bad entry skipped)
        const char* message;       // part of the error when it does not
        std::set<std::string> inside = {};  // what the work folder holds after a successful open
    };
    std::string long_name;
    for (int i = 0; i < 60; i++) long_name.append(99, char('a' + i % 26)).push_back('/');
    long_name += "x.txt";
    const std::vector<Case> cases = {
        {"an entry of 129 MiB of zeros, packed small", [&] { write_zeros(model, "content.json", size_t(129) << 20); }, false,
         "more than a model file holds"},
        // The reader has to go through an entry it skips to get to the next one: a skipped entry
        // is bounded like an extracted one, by what it declares and by what is read of it.
        {"a skipped entry declaring 32 GiB before a valid document (1 MiB on disk)",
         [&] { write_skipping_tar(model, {guint64(32) << 30}); }, false, "more than a model file holds"},
        {"three skipped entries of 100 MiB before a valid document",
         [&] { write_skipping_tar(model, {guint64(100) << 20, guint64(100) << 20, guint64(100) << 20}); }, false,
         "more than a model file holds"},
        {"a skipped entry of 1 MiB before a valid document",
         [&] { write_skipping_tar(model, {guint64(1) << 20}); }, true, "", {"/content.json"}},
        {"more than 10,000 entries",
         [&] {
             std::vector<Entry> many;
             for (int i = 0; i <= 10000; i++) many.push_back({"e" + std::to_string(i), AE_IFREG, ""});
             write_archive(model, many);
         },
         false, "holds more than 10000 entries"},
        {"an entry named 6,000 bytes long",
         [&] { write_archive(model, {{long_name, AE_IFREG, "deep"}, {"content.json", AE_IFREG, "{}"}}); }, true, "",
         {"/content.json"}},
        {"a ZIP cut in half",
         [&] {
             std::string noise;
             guint32 seed = 7;
             for (int i = 0; i < 200000; i++) noise += char((seed = seed * 1103515245u + 12345u) >> 24);
             write_archive(model, {{"content.json", AE_IFREG, noise}});
             const std::string whole = test::read_file(model);
             test::write_file(model, whole.substr(0, whole.size() / 2));
         },
         false, ""},
        {"a FIFO", [&] { ASSERT_TRUE(test::make_hostile(model, test::Hostile::Fifo)); }, false, "not a regular file"},
        {"a link to /dev/zero", [&] { ASSERT_TRUE(test::make_hostile(model, test::Hostile::DevZero)); }, false,
         "not a regular file"},
        {"a folder", [&] { ASSERT_TRUE(test::make_hostile(model, test::Hostile::Directory)); }, false, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::remove_hostile(model);
        c.make();
        const std::string before = test::fingerprint(model);
        auto archive = archive_for(model);
        ASSERT_TRUE(corvane_interface_archives_archive_base_prepare(archive.get(), nullptr));
        const std::string work = work_of(archive.get());
        // The extraction runs on a thread of its own, so that one that waits is seen as such
        // instead of holding the test: after a generous deadline a writer releases a FIFO.
        GError* error = nullptr;
        std::atomic<bool> done{false};
        gboolean opened = FALSE;
        std::thread worker([&] {
            opened = corvane_interface_archives_archive_base_open_archive(archive.get(), &error);
            done = true;
        });
        const gint64 deadline = g_get_monotonic_time() + 180 * G_USEC_PER_SEC;
        while (!done && g_get_monotonic_time() < deadline) g_usleep(10000);
        const bool answered = done;
        if (!answered) {
            const int fd = ::open(model.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
        }
        worker.join();
        ASSERT_TRUE(answered) << "the open waited on the file";
        EXPECT_EQ(bool(opened), c.opens) << (error ? error->message : "");
        if (!c.opens) {
            ASSERT_NE(error, nullptr);
            EXPECT_TRUE(strstr(error->message, c.message)) << error->message;
            g_clear_error(&error);
        } else {
            EXPECT_EQ(tree(work), c.inside);
        }
        EXPECT_LT(bytes_below(work), gint64(1) << 20);
        EXPECT_EQ(test::fingerprint(model), before);
        GError* clean_error = nullptr;
        EXPECT_TRUE(corvane_interface_archives_archive_base_clean(archive.get(), &clean_error))
            << (clean_error ? clean_error->message : "");
        g_clear_error(&clean_error);
        EXPECT_FALSE(exists(work));
    }
    test::remove_hostile(model);
}

// Two archives of one model file alive at once (two pages showing it) work in folders of their
// own: cleaning one leaves the other whole, and its name is free again afterwards.
TEST_F(ArchiveBaseTest, TwoArchivesOfOneFileHaveWorkFoldersOfTheirOwn) {
    write_archive(model, {{"content.json", AE_IFREG, "{\"a\": 1}"}});
    Ref<Base> first, second;
    ASSERT_TRUE(open(first));
    ASSERT_TRUE(open(second));
    EXPECT_EQ(work_of(first.get()), dir.file(".~lock.corvane.shop.cvn"));
    EXPECT_NE(work_of(second.get()), work_of(first.get()));
    CString second_name(g_path_get_basename(work_of(second.get()).c_str()));
    EXPECT_TRUE(g_str_has_prefix(second_name.get(), ".~lock.corvane.shop.cvn")) << second_name.get();
    ASSERT_TRUE(corvane_interface_archives_archive_base_clean(first.get(), nullptr));
    EXPECT_FALSE(exists(work_of(first.get())));
    EXPECT_EQ(test::read_file(work_of(second.get()) + "/content.json"), "{\"a\": 1}");
    test::write_file(work_of(second.get()) + "/content.json", "{\"b\": 2}");
    ASSERT_TRUE(corvane_interface_archives_archive_base_save_archive(second.get(), nullptr));
    EXPECT_EQ(entries_of(model), (std::vector<std::pair<std::string, std::string>>{{"content.json", "{\"b\": 2}"}}));
    Ref<Base> third;
    ASSERT_TRUE(open(third));
    EXPECT_EQ(work_of(third.get()), dir.file(".~lock.corvane.shop.cvn"));
    for (auto* a : {second.get(), third.get()}) ASSERT_TRUE(corvane_interface_archives_archive_base_clean(a, nullptr));
}

// A model whose save was killed while it wrote content.json (its new file left in the work folder):
// the next save writes content.json again and packs the model; the new file of the killed save is
// neither packed nor kept.
TEST(JobsOutliveTheirWindow, AModelSavedAgainAfterAKilledSaveKeepsNothingOfIt) {
    test::TempDir dir;
    const std::string model = dir.file("shop.cvn");
    auto archive = archive_for(model);
    ASSERT_TRUE(corvane_interface_archives_archive_base_prepare(archive.get(), nullptr));
    const std::string work = work_of(archive.get());
    const std::string content = work + "/content.json";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        corvane::dravon::FileReplacement file;
        file.open(content.c_str(), nullptr);
        file.write("{\"nodes\": [", nullptr);
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    auto left = [&] {
        std::set<std::string> out;
        for (const auto& name : test::files_in(work))
            if (g_str_has_prefix(name.c_str(), ".goutputstream-")) out.insert(name);
        return out;
    };
    ASSERT_EQ(left().size(), 1u) << "the killed save left no new file";

    GError* error = nullptr;
    ASSERT_TRUE(corvane::dravon::replace_file(content.c_str(), "{\"nodes\": []}", &error)) << error->message;
    ASSERT_TRUE(corvane_interface_archives_archive_base_save_archive(archive.get(), &error)) << error->message;
    EXPECT_EQ(left(), std::set<std::string>{});
    std::set<std::string> names;
    for (const auto& [name, data] : entries_of(model)) names.insert(name);
    EXPECT_EQ(names, std::set<std::string>{"content.json"});
    ASSERT_TRUE(corvane_interface_archives_archive_base_clean(archive.get(), nullptr));
}
