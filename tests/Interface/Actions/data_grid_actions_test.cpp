/*
 * Runs one table of suffix, input and expected output through transform_cell_text, then checks the
 * longer digests by length alone. A null expected output asks for an empty result, which covers
 * malformed input as well as a suffix that yields no text here. Base64 input whose bytes are no
 * text must still give valid UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "Interface/Actions/data_grid_actions.hpp"

namespace grid = corvane::quillet::grid;

TEST(DataGridActions, CellTextTransformations) {
    struct Case {
        const char* suffix;
        const char* in;
        const char* out;  // nullptr: no result
    };
    const Case cases[] = {
        {"upper", "straße ü", "STRASSE Ü"},
        {"lower", "ÄBC", "äbc"},
        {"proper", "hello wORLD", "Hello World"},
        {"md5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"sha1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"sha256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"base64_encode", "ü!", "w7wh"},
        {"base64_decode", "w7wh", "ü!"},
        {"url_encode", "a b/ü", "a%20b%2Fü"},
        {"url_decode", "a%20b%2F%C3%BC", "a b/ü"},
        {"url_decode", "bad%zz", nullptr},
        {"encrypt", "x", nullptr},
    };
    for (const auto& c : cases) {
        auto got = grid::transform_cell_text(c.suffix, c.in);
        if (!c.out) {
            EXPECT_FALSE(got) << c.suffix;
            continue;
        }
        ASSERT_TRUE(got) << c.suffix;
        EXPECT_EQ(*got, c.out) << c.suffix;
    }
    // Hex text has two digits per byte, so the 64 bytes of SHA-512 make 128 characters and the 48
    // of SHA-384 make 96.
    EXPECT_EQ(grid::transform_cell_text("sha512", "abc")->size(), 128u);
    EXPECT_EQ(grid::transform_cell_text("sha384", "abc")->size(), 96u);
    // Decoded bytes that are no text still come back as text.
    auto binary = grid::transform_cell_text("base64_decode", "/w==");
    ASSERT_TRUE(binary);
    EXPECT_TRUE(g_utf8_validate(binary->c_str(), -1, nullptr));
}
