// The one bounded reader of the program's profile and documents files, and the moves that keep a
// file the program could not read.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <json-glib/json-glib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <random>
#include <set>

#include "Common/ref.hpp"
#include "Providers/Contracts/profile_file.hpp"
#include "tests/support/hostile_files.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace files = corvane::dravon;

TEST(ProfileFile, HostileFilesAreRefusedWithoutBlockingAndLeftAsTheyAre) {
    for (const auto& c : hostile_cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.file("profile.json");
        ASSERT_TRUE(make_hostile(path, c.kind));
        std::string before = fingerprint(path);
        std::string text;
        Error error;
        // Only the small ordinary files are read; the special ones and the huge ones are refused unread.
        bool read = files::read_bounded(path.c_str(), files::kProfileFileMax, text, error.out());
        EXPECT_EQ(read, hostile_is_readable(c.kind));
        Error json_error;
        JsonNode* root = files::read_json_file(path.c_str(), json_error.out());
        // Documents of the wrong shape are JSON all the same: their readers judge the shape.
        const bool wrong_shape = c.kind == Hostile::WrongRoot || c.kind == Hostile::WrongMembers;
        EXPECT_EQ(root != nullptr, wrong_shape);
        if (root) json_node_unref(root);
        if (!wrong_shape) {
            ASSERT_TRUE(json_error);
            // Nesting, a byte that is no UTF-8 and a NUL are refused as texts json-glib must not see;
            // the rest as files that are not read.
            const bool refused_text = hostile_is_deep(c.kind) || hostile_is_not_text(c.kind);
            EXPECT_EQ(json_error->domain, refused_text ? JSON_PARSER_ERROR : G_FILE_ERROR) << json_error->message;
        }
        EXPECT_EQ(fingerprint(path), before);
    }
}

// The same texts from memory (the clipboard, a reply, an import file): the deep ones refused with a
// message, so are those that are no UTF-8 text, the others read.
TEST(ProfileFile, HostileTextsAreRefusedBeforeJsonGlibReadsThem) {
    for (const auto& c : hostile_cases()) {
        if (!hostile_is_readable(c.kind)) continue;
        SCOPED_TRACE(c.name);
        const std::string text = hostile_text(c.kind);
        Error error;
        JsonNode* root = files::parse_json_text(text, "The pasted text", error.out());
        EXPECT_EQ(root != nullptr, !hostile_is_deep(c.kind) && !hostile_is_not_text(c.kind));
        if (root) json_node_unref(root);
        if (hostile_is_deep(c.kind)) {
            ASSERT_TRUE(error);
            EXPECT_TRUE(g_error_matches(error.get(), JSON_PARSER_ERROR, JSON_PARSER_ERROR_INVALID_DATA));
            EXPECT_NE(std::string(error->message).find("The pasted text nests"), std::string::npos) << error->message;
        }
    }
    // Not UTF-8, a NUL inside, and no value at all.
    for (const std::string& bad : {std::string("{\"a\": \"\xff\"}"), std::string("{\"a\": \"x\0y\"}", 13), std::string("  ")}) {
        Error error;
        EXPECT_EQ(files::parse_json_text(bad, "A text", error.out()), nullptr);
        EXPECT_TRUE(error);
    }
}

// Large files read into memory of their own: every byte as the file holds it, at sizes on both
// sides of the 2 MB pages; a file that is longer than it said when opened (as the system's own
// files are) is read to its end; the limit and the files that are refused as for a text.
TEST(ProfileFile, LargeFilesAreReadWholeIntoMemoryOfTheirOwn) {
    TempDir dir;
    const std::string path = dir.file("script.sql");
    std::mt19937 random(7);
    for (size_t size : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(2) << 20, (size_t(2) << 20) + 1,
                        (size_t(5) << 20) + 3}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (char& c : bytes) c = char(random());
        write_file(path, bytes);
        files::FileBytes read;
        Error error;
        ASSERT_TRUE(files::read_bounded(path.c_str(), size_t(8) << 20, read, error.out())) << error->message;
        EXPECT_EQ(read.size(), size);
        EXPECT_TRUE(read.view() == bytes) << "the bytes differ";
        // Moved, the bytes go with it and stay readable.
        files::FileBytes moved = std::move(read);
        EXPECT_EQ(read.size(), 0u);
        EXPECT_TRUE(moved.view() == bytes);
    }
    // The system's description of this process says it is empty, and is not.
    {
        files::FileBytes read;
        Error error;
        ASSERT_TRUE(files::read_bounded("/proc/self/smaps", size_t(64) << 20, read, error.out())) << error->message;
        EXPECT_GT(read.size(), 16384u) << "read past the size the file gave";
        EXPECT_EQ(read.view().back(), '\n');
        EXPECT_NE(read.view().find("[stack]"), std::string_view::npos);
    }
    // The limit, a missing file, and the files that are no text to read, as for the text reader.
    write_file(path, std::string(10, 'x'));
    files::FileBytes read;
    Error error;
    EXPECT_TRUE(files::read_bounded(path.c_str(), 10, read, error.out()));
    EXPECT_FALSE(files::read_bounded(path.c_str(), 9, read, error.out()));
    EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_INVAL));
    EXPECT_EQ(read.size(), 0u);
    EXPECT_FALSE(files::read_bounded("/proc/self/smaps", 100, read, error.out())) << "grew past the limit while read";
    EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_INVAL));
    EXPECT_FALSE(files::read_bounded(dir.file("none").c_str(), 10, read, error.out()));
    EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT));
    for (const auto& c : hostile_cases()) {
        SCOPED_TRACE(c.name);
        TempDir hostile;
        const std::string file = hostile.file("script.sql");
        ASSERT_TRUE(make_hostile(file, c.kind));
        EXPECT_EQ(files::read_bounded(file.c_str(), files::kProfileFileMax, read, error.out()), hostile_is_readable(c.kind));
    }
}

TEST(ProfileFile, ReadsRegularFilesAndLinksToThemWithinTheLimit) {
    TempDir dir;
    std::string path = dir.file("a.json"), link = dir.file("b.json");
    write_file(path, R"({"a": [1, {"b": "[[[ in a string ]]]"}]})");
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    for (const std::string& p : {path, link}) {
        Error error;
        JsonNode* root = files::read_json_file(p.c_str(), error.out());
        ASSERT_TRUE(root) << error->message;
        EXPECT_TRUE(JSON_NODE_HOLDS_OBJECT(root));
        json_node_unref(root);
    }
    // A limit of the caller's; a missing file is told apart.
    std::string text;
    Error error;
    EXPECT_FALSE(files::read_bounded(path.c_str(), 10, text, error.out()));
    EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_INVAL));
    EXPECT_FALSE(files::read_bounded(dir.file("none").c_str(), 10, text, error.out()));
    EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT));
    // 64 levels are read, 65 are not.
    write_file(path, std::string(64, '[') + std::string(64, ']'));
    JsonNode* fits = files::read_json_file(path.c_str(), error.out());
    EXPECT_TRUE(fits);
    if (fits) json_node_unref(fits);
    write_file(path, std::string(65, '[') + std::string(65, ']'));
    EXPECT_EQ(files::read_json_file(path.c_str(), error.out()), nullptr);
    EXPECT_TRUE(g_error_matches(error.get(), JSON_PARSER_ERROR, JSON_PARSER_ERROR_INVALID_DATA));
    // A stylesheet counts blocks, brackets and parentheses, but not inside strings or comments.
    EXPECT_TRUE(files::css_nests_too_deep(std::string(65, '[') + std::string(65, ']'), 64));
    EXPECT_TRUE(files::css_nests_too_deep(std::string(65, '('), 64));
    EXPECT_FALSE(files::css_nests_too_deep("a { content: \"" + std::string(100, '{') + "\"; } /* " + std::string(100, '(') + " */",
                                           64));
    // Not UTF-8.
    write_file(path, "{\"a\": \"\xff\"}");
    EXPECT_EQ(files::read_json_file(path.c_str(), error.out()), nullptr);
}

TEST(ProfileFile, MovingAsideNeverReplacesAnEarlierCopy) {
    TempDir dir;
    std::string path = dir.file("shortcut.json");
    write_file(path, "first");
    std::string moved;
    ASSERT_TRUE(files::move_aside(path.c_str(), &moved, nullptr));
    EXPECT_EQ(moved, path + ".damaged");
    EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
    write_file(path, "second");
    ASSERT_TRUE(files::move_aside(path.c_str(), &moved, nullptr));
    EXPECT_EQ(moved, path + ".damaged-2");
    EXPECT_EQ(read_file(path + ".damaged"), "first");
    EXPECT_EQ(read_file(path + ".damaged-2"), "second");
    // Special things move as they are.
    for (const auto& c : hostile_cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(make_hostile(path, c.kind));
        std::string before = fingerprint(path);
        ASSERT_TRUE(files::move_aside(path.c_str(), &moved, nullptr));
        EXPECT_EQ(fingerprint(moved), before);
        EXPECT_EQ(fingerprint(path), "missing");
    }
    // Nothing there: nothing to do.
    moved.clear();
    EXPECT_TRUE(files::move_aside(path.c_str(), &moved, nullptr));
    EXPECT_TRUE(moved.empty());
}

TEST(ProfileFile, PrivateFoldersAreMadeAndTightened) {
    TempDir dir;
    std::string made = dir.file("a/b/AutoSave"), loose = dir.file("loose");
    ASSERT_TRUE(files::make_private_folder(made.c_str(), nullptr));
    ASSERT_EQ(g_mkdir(loose.c_str(), 0755), 0);
    ASSERT_EQ(g_chmod(loose.c_str(), 0755), 0);
    ASSERT_TRUE(files::make_private_folder(loose.c_str(), nullptr));
    for (const std::string& p : {made, loose}) {
        GStatBuf st;
        ASSERT_EQ(g_stat(p.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
    }
    write_file(dir.file("file"), "x");
    EXPECT_FALSE(files::make_private_folder(dir.file("file").c_str(), nullptr));
}

namespace {

// The deepest json-glib's parser went while reading `text`, told by its start and end signals.
int parser_depth(JsonParser* parser, const std::string& text, bool* parsed) {
    struct Depth {
        int now = 0, deepest = 0;
    } depth;
    auto start = +[](JsonParser*, Depth* d) { d->deepest = std::max(d->deepest, ++d->now); };
    auto end = +[](JsonParser*, gpointer, Depth* d) { d->now--; };
    gulong ids[] = {g_signal_connect(parser, "array-start", G_CALLBACK(start), &depth),
                    g_signal_connect(parser, "object-start", G_CALLBACK(start), &depth),
                    g_signal_connect(parser, "array-end", G_CALLBACK(end), &depth),
                    g_signal_connect(parser, "object-end", G_CALLBACK(end), &depth)};
    *parsed = json_parser_load_from_data(parser, text.data(), gssize(text.size()), nullptr);
    for (gulong id : ids) g_signal_handler_disconnect(parser, id);
    return depth.deepest;
}

}  // namespace

// How deeply json-glib nests reading a text, as its scanner reads it: the cases that fooled a count
// that knew only double quotes, and what json-glib's own scanner does with quotes, escapes and
// comments (every expected depth is what json-glib 1.6 itself reaches on that text).
TEST(ProfileFile, NestingIsCountedAsJsonGlibReadsTheText) {
    struct Case {
        const char* text;
        int depth;
    } cases[] = {
        {"[[[", 3},
        {"{\"a\": [1, {\"b\": \"[[[ in a string ]]]\"}]}", 3},
        {"{'a': [[\"[[[\\\"[[\", {\"]]\": [1]}]]}", 5},   // escaped quotes stay inside the string
        {"{\"a\": '\"', \"b\": [[1]]}", 3},                  // a double quote inside single quotes
        {"['a\\', [[1]]]", 3},                                 // no escapes in single quotes
        {"[1, /*\"*/ [[2]] /*\"*/]", 3},                       // quotes inside comments
        {"[1, / x [ / 2]", 1},                                   // a comment runs slash to slash
        {"[1, // x ]\n [[2]]", 2},                              // "//" is an empty comment, not a line one
        {"[1, /*/ [ */ 2]", 2},                                  // "/*/" ends at its second slash
        {"[/* ]]]] */ [[1]]]", 3},                               // closing brackets in a comment count for nothing
        {"]]]] [[1]]", 2},                                       // nor below zero outside one
        {"[\"\\u1\"]\" [[1]]", 3},                          // "\u1" takes the quote after it: the string goes on
        {"[\"\\ud800\" [[1]] \"]", 1},                     // a surrogate half takes the character after it
        {"[\"\\ud800\\udc00\", [1]]", 2},
        {"[\"\\ux\", [1]]", 2},                              // "\u" without a digit takes nothing more
        {"[1] [[2]]", 2},                                        // json-glib reads on after the first value
        {"\"unterminated [[[", 0},
        {"'unterminated [[[", 0},
        {"[1, / unterminated [[[", 1},
    };
    auto parser = adopt(json_parser_new());
    for (const auto& c : cases) {
        EXPECT_EQ(files::json_nesting_depth(c.text), c.depth) << c.text;
        bool parsed = false;
        const int reached = parser_depth(parser.get(), c.text, &parsed);
        EXPECT_LE(reached, c.depth) << c.text;
        if (parsed) {
            EXPECT_EQ(reached, c.depth) << c.text;
        }
    }
}


// Texts made of the pieces json-glib's scanner treats in its own way, in random order: the count
// never falls below the depth json-glib's parser reaches, and equals it for every text that parses.
TEST(ProfileFile, NestingCountAgreesWithJsonGlibOnGeneratedTexts) {
    const char* pieces[] = {"[", "]", "{", "}", "\"", "'", "/", "*", "\\", "u", "d", "8", "0", "c", "1", ",", ":", " ",
                            "\n", "\\u", "\\ud800", "\\udc00", "/*", "*/", "\"a\"", "x", "\\\"", "'\"'", "\u00e9"};
    std::mt19937 random(20240601);
    auto parser = adopt(json_parser_new());
    int parsed_count = 0;
    for (int i = 0; i < 20000; i++) {
        std::string text;
        const int length = 1 + int(random() % 24);
        for (int k = 0; k < length; k++) text += pieces[random() % G_N_ELEMENTS(pieces)];
        bool parsed = false;
        const int reached = parser_depth(parser.get(), text, &parsed);
        const int counted = files::json_nesting_depth(text);
        parsed_count += parsed;
        ASSERT_GE(counted, reached) << text;
        if (parsed) {
            ASSERT_EQ(counted, reached) << text;
        }
    }
    EXPECT_GT(parsed_count, 100);  // the generator reaches texts json-glib reads, not only broken ones
}

namespace {

guint mode_of(const std::string& path) {
    GStatBuf st;
    return g_stat(path.c_str(), &st) == 0 ? guint(st.st_mode & 07777) : 0;
}

}  // namespace

// A replacement puts the new bytes in the file's place only on commit: until then, and after an
// abandon, the old file is as it was and nothing else is left in its folder. What the file was
// (its permissions, the link that led to it) stays; what is not a regular file, or not writable by
// the user, is refused with the reason.
TEST(FileReplacement, TheOldFileStaysUntilTheNewOneIsWholeAndKeepsWhatItWas) {
    TempDir dir;
    const std::string path = dir.file("script.sql");
    write_file(path, "select 1;\n");
    g_chmod(path.c_str(), 0640);

    files::FileReplacement open;
    Error error;
    ASSERT_TRUE(open.open(path.c_str(), error.out()));
    ASSERT_TRUE(open.write("select 2;\n", error.out()));
    EXPECT_EQ(read_file(path), "select 1;\n");
    open.abandon();
    EXPECT_EQ(read_file(path), "select 1;\n");
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"script.sql"});

    ASSERT_TRUE(files::replace_file(path.c_str(), "select 3;\n", error.out())) << error->message;
    EXPECT_EQ(read_file(path), "select 3;\n");
    EXPECT_EQ(mode_of(path), 0640u);
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"script.sql"});

    // A private file stays private, whatever its mode was.
    ASSERT_TRUE(files::replace_file(path.c_str(), "{}", error.out(), 0600));
    EXPECT_EQ(mode_of(path), 0600u);
    // A new file takes the mode it is given, less the umask.
    const std::string fresh = dir.file("fresh.json");
    ASSERT_TRUE(files::replace_file(fresh.c_str(), "[]", error.out(), 0600));
    EXPECT_EQ(mode_of(fresh), 0600u);

    // Through a link, the file it points to is replaced and the link stays.
    const std::string link = dir.file("link.sql");
    ASSERT_EQ(symlink("script.sql", link.c_str()), 0);
    ASSERT_TRUE(files::replace_file(link.c_str(), "select 4;\n", error.out()));
    EXPECT_TRUE(g_file_test(link.c_str(), G_FILE_TEST_IS_SYMLINK));
    EXPECT_EQ(read_file(path), "select 4;\n");

    // A folder or a FIFO in the file's place is refused, and stays.
    const std::string fifo = dir.file("pipe.sql");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    error.reset();
    EXPECT_FALSE(files::replace_file(fifo.c_str(), "x", error.out()));
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->message).find("is not a regular file"), std::string::npos) << error->message;
    GStatBuf st;
    ASSERT_EQ(g_lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A folder that takes no new file: the old file stays and the reason is given (root may write
    // anywhere, so this part only holds for other users).
    if (getuid() != 0) {
        TempDir locked;
        const std::string kept = locked.file("kept.sql");
        write_file(kept, "select 5;\n");
        g_chmod(locked.path().c_str(), 0500);
        error.reset();
        EXPECT_FALSE(files::replace_file(kept.c_str(), "select 6;\n", error.out()));
        ASSERT_TRUE(error);
        EXPECT_NE(std::string(error->message).find("Permission denied"), std::string::npos) << error->message;
        EXPECT_EQ(read_file(kept), "select 5;\n");
        g_chmod(locked.path().c_str(), 0700);
    }
}

namespace {

// The names in `folder` that begin as the new files of writers do.
std::set<std::string> new_files_in(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& name : files_in(folder))
        if (g_str_has_prefix(name.c_str(), ".goutputstream-")) out.insert(name);
    return out;
}

// Runs `work` in a child process and waits for it to end.
void in_child(const std::function<void()>& work) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
}

}  // namespace

// A write given up on the way removes its new file at once. What writers left unfinished goes the
// next time their folder is written: the new file of a writer killed while it wrote, and that of a
// program that ended while a writer was at work (its export waiting for the server, say). A new file
// that another process is writing now, or a writer of this one, is left alone, and its write ends.
TEST(JobsOutliveTheirWindow, NewFilesOfUnfinishedWritesGoAndThoseBeingWrittenStay) {
    TempDir dir;
    const std::string target = dir.file("export.csv");
    write_file(target, "old\n");
    {
        files::FileReplacement given_up;
        Error error;
        ASSERT_TRUE(given_up.open(target.c_str(), error.out()));
        ASSERT_TRUE(given_up.write("half", error.out()));
    }
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"export.csv"});

    // Ended while a writer was at work: the program removes its new file as it ends.
    in_child([&] {
        static auto* file = new files::FileReplacement;  // never ended, as a worker the program leaves behind
        file->open(target.c_str(), nullptr);
        file->write("half of an export", nullptr);
        exit(0);
    });
    EXPECT_EQ(new_files_in(dir.path()), std::set<std::string>{}) << "the ended program left its new file";
    // Killed while it wrote: its new file stays behind for now.
    in_child([&] {
        files::FileReplacement file;
        file.open(target.c_str(), nullptr);
        file.write("half of a crash", nullptr);
        raise(SIGKILL);
    });
    const std::set<std::string> crashed = new_files_in(dir.path());
    ASSERT_EQ(crashed.size(), 1u);

    // Another process writes a new file here now (as GIO names its own), and so does a writer here.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const std::string live = dir.file(".goutputstream-L1VE42");
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        const int fd = open(live.c_str(), O_CREAT | O_WRONLY, 0644);
        char c = 'x';
        if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) != 1) _exit(1);
        close(fd);
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    const std::string other_target = dir.file("other.csv");
    files::FileReplacement working;
    Error error;
    ASSERT_TRUE(working.open(other_target.c_str(), error.out()));
    ASSERT_TRUE(working.write("the other export\n", error.out()));
    std::set<std::string> being_written = new_files_in(dir.path());
    for (const auto& name : crashed) being_written.erase(name);
    ASSERT_EQ(being_written.size(), 2u);

    ASSERT_TRUE(files::replace_file(target.c_str(), "new\n", error.out())) << error->message;
    EXPECT_EQ(read_file(target), "new\n");
    EXPECT_EQ(new_files_in(dir.path()), being_written) << "only what the killed writer left goes";
    ASSERT_TRUE(working.commit(error.out())) << error->message;
    EXPECT_EQ(read_file(other_target), "the other export\n");
    ASSERT_EQ(write(done[1], &c, 1), 1);
    int status = 0;
    waitpid(other, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}
