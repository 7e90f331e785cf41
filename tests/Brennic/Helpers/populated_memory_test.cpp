// Large buffers in populated memory: a file read whole holds exactly what GLib reads of it, and an
// array keeps its values while it moves from the heap to mapped memory and grows there.
#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include <string>
#include <vector>

#include "Brennic/Helpers/populated_memory.hpp"
#include "Common/ref.hpp"

using corvane::brennic::PopulatedArray;
using corvane::brennic::PopulatedMemory;

namespace {

struct Folder {
    std::string path;
    Folder() {
        corvane::CString made(g_dir_make_tmp("corvane-populated-XXXXXX", nullptr));
        path = made.get();
    }
    ~Folder() {
        const std::string command = "rm -rf '" + path + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
};

}  // namespace

TEST(PopulatedMemory, ReadsAWholeFileAsGlibDoes) {
    Folder folder;
    const long page = sysconf(_SC_PAGESIZE);
    for (size_t size : {size_t(0), size_t(1), size_t(page - 1), size_t(page), size_t(page + 1), size_t(3 * page),
                        size_t(1) << 20, (size_t(1) << 20) + 7}) {
        SCOPED_TRACE(size);
        std::string content(size, '\0');
        for (size_t i = 0; i < size; i++) content[i] = char('a' + (i * 7 + i / 13) % 26);
        if (size > 2) content[size / 2] = '\0';  // bytes are bytes
        const std::string file = folder.path + "/f" + std::to_string(size);
        ASSERT_TRUE(g_file_set_contents(file.c_str(), content.data(), gssize(size), nullptr));
        PopulatedMemory memory;
        size_t length = 99;
        ASSERT_TRUE(corvane::brennic::read_whole_file(file.c_str(), memory, length));
        gchar* by_glib = nullptr;
        gsize glib_length = 0;
        ASSERT_TRUE(g_file_get_contents(file.c_str(), &by_glib, &glib_length, nullptr));
        corvane::CString held(by_glib);
        ASSERT_EQ(length, glib_length);
        EXPECT_EQ(std::string(memory.data(), length), std::string(by_glib, glib_length));
        EXPECT_EQ(memory.data()[length], '\0');
    }
}

// Without indentation: the spaces after each line break go, wherever the pieces it is read in end;
// everything else stays, spaces inside lines and before the first one included.
TEST(PopulatedMemory, ReadsAFileWithoutTheIndentationOfItsLines) {
    Folder folder;
    std::string content = "  {\n";
    for (int i = 0; content.size() < (size_t(3) << 19); i++) {
        content += std::string(size_t(i % 50), ' ') + "\"k" + std::to_string(i) + "\" : \"a  b\t\",";
        content += i % 7 == 0 ? "\r\n" : i % 11 == 0 ? "\n\n   \n" : "\n";
        // Lines that end right at the edge of a piece, and indentation that runs over one.
        if (i % 997 == 0) content += std::string((size_t(256) << 10) - content.size() % (size_t(256) << 10) - 1, 'x') + "\n";
        if (i % 1499 == 0) content += std::string((size_t(256) << 10) - content.size() % (size_t(256) << 10) + 3, ' ') + "\n";
    }
    content += "}\n    ";
    std::string expected;
    bool line_start = false;
    for (char c : content) {
        if (line_start && c == ' ') continue;
        line_start = c == '\n';
        expected += c;
    }
    const std::string file = folder.path + "/indented.json";
    ASSERT_TRUE(g_file_set_contents(file.c_str(), content.data(), gssize(content.size()), nullptr));
    PopulatedMemory memory;
    size_t length = 0;
    ASSERT_TRUE(corvane::brennic::read_whole_file(file.c_str(), memory, length, true));
    ASSERT_EQ(length, expected.size());
    EXPECT_TRUE(std::string(memory.data(), length) == expected);
    EXPECT_EQ(memory.data()[length], '\0');
    EXPECT_LT(expected.size(), content.size() * 3 / 4);
}

TEST(PopulatedMemory, LeavesWhatItCannotReadToTheCaller) {
    Folder folder;
    PopulatedMemory memory;
    size_t length = 5;
    EXPECT_FALSE(corvane::brennic::read_whole_file((folder.path + "/missing").c_str(), memory, length));
    EXPECT_FALSE(corvane::brennic::read_whole_file(folder.path.c_str(), memory, length));  // a folder
    EXPECT_EQ(length, 5u);
}

TEST(PopulatedArray, KeepsItsValuesFromTheHeapToMappedMemory) {
    struct Item {
        int a;
        double b;
    };
    auto array = std::make_unique<PopulatedArray<Item>>();
    std::vector<Item> expected;
    // Appends of varied sizes, well past the size where the array leaves the heap; again after a
    // clear; and into an array that starts large.
    for (int round = 0; round < 3; round++) {
        array->clear();
        expected.clear();
        if (round == 2) {
            array = std::make_unique<PopulatedArray<Item>>();
            ASSERT_TRUE(array->reserve(200000));
        }
        for (int i = 0; expected.size() < 100000; i++) {
            std::vector<Item> batch;
            for (int j = 0; j < (i % 37) + (i % 5 == 0 ? 900 : 0); j++)
                batch.push_back({int(expected.size() + batch.size()), double(i) / 3});
            ASSERT_TRUE(array->append(batch.data(), batch.data() + batch.size()));
            expected.insert(expected.end(), batch.begin(), batch.end());
            ASSERT_EQ(array->size(), expected.size());
        }
        for (size_t i = 0; i < expected.size(); i++) {
            ASSERT_EQ(array->data()[i].a, expected[i].a) << i;
            ASSERT_EQ(array->data()[i].b, expected[i].b) << i;
        }
    }
}
