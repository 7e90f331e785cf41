/*
 * Checks the text of the grid's style sheet without making any widget. Each test fills the data
 * grid group of a fresh user setting, has the sheet built from it, and compares the string
 * exactly, down to the CR LF line ends and the order of the blocks. The tables of cases pair the
 * text a user's setting holds with the CSS that must come out of it, first for fonts and then for
 * colours.
 */
#include <gtest/gtest.h>

#include <string>

#include "Common/ref.hpp"
#include "Interface/DataGrid/data_grid_style.hpp"

using namespace corvane;

namespace {

// Builds the sheet for one font. The two colours are fixed and differ from each other, so a test
// can tell the current-cell background from the integer text colour; the other colours stay at
// their defaults. The group belongs to the setting, so the setting must live until the sheet is
// built.
std::string sheet_for(const char* font) {
    auto setting = adopt(corvane_brennic_contracts_setting_user_setting_new());
    auto* group = corvane_brennic_contracts_setting_user_setting_get_datagrid(setting.get());
    corvane_brennic_contracts_setting_data_grid_setting_set_font_with_size(group, font);
    corvane_brennic_contracts_setting_data_grid_setting_set_color_integer(group, "#112233");
    corvane_brennic_contracts_setting_data_grid_setting_set_color_current(group, "#abcdef");
    return quillet::grid::data_grid_style_sheet(group);
}

}  // namespace

TEST(DataGridStyle, SheetBlocksInOrderWithCrLf) {
    std::string sheet = sheet_for("DejaVu Sans Mono 11");
    // A reverse search that starts at position 0 can match only there, so this asks whether the
    // sheet begins with the block.
    EXPECT_EQ(sheet.rfind("\r\n.datagrid-current {\r\n  background-color: #abcdef;\r\n}\r\n", 0), 0u);
    const char* order[] = {".datagrid-current", ".datagrid-light", ".datagrid-dark", ".datagrid-dirty",
                           ".datagrid-binary", ".datagrid-compute", ".datagrid-datetime", ".datagrid-float",
                           ".datagrid-integer", ".datagrid-spatial", ".datagrid-string", ".datagrid-dbnull",
                           ".datagrid-others"};
    size_t at = 0;
    for (const char* block : order) {
        // Each search starts where the last block was found, so a block that comes too early in
        // the sheet is not found and the test stops with its name.
        size_t found = sheet.find(block, at);
        ASSERT_NE(found, std::string::npos) << block;
        at = found;
    }
    EXPECT_NE(sheet.find("\r\n.datagrid-integer {\r\n  color: #112233;\r\n  font-family: \"DejaVu Sans Mono\";\r\n"
                         "  font-size: 11pt;\r\n  font-weight: normal;\r\n  font-style: normal;\r\n  font-stretch: normal;\r\n}\r\n"),
              std::string::npos)
        << sheet;
    EXPECT_EQ(sheet.find('\n'), sheet.find("\r\n") + 1);
}

// Every cell block carries the family, size, weight, style and width of the font chosen, read as
// Pango reads a font button's name: words of weight, style and width are no part of the family, a
// hyphenated width keeps the size after it, and a name holding CSS's own marks stays one name.
TEST(WorkSurvives, TheGridsStyleCarriesTheChosenFontsFamilySizeWeightAndStyle) {
    // The first field is the font as the setting holds it; the others are the CSS values as they
    // must stand in the sheet, the family with its quotes.
    struct Case {
        const char* font;
        const char* family;
        const char* size;
        const char* weight;
        const char* style;
        const char* stretch;
    };
    // Weights other than normal and bold come out as numbers, 300 for Light and 900 for Heavy. A
    // size in pixels stays in pixels, a comma splits the name into two quoted families, and an
    // empty font gives the generic monospace, which must stand without quotes. In the last case
    // the quote inside the name is escaped, so it can't end the CSS string and open rules of its
    // own.
    const Case cases[] = {
        {"DejaVu Sans Mono 11", "\"DejaVu Sans Mono\"", "11pt", "normal", "normal", "normal"},
        {"DejaVu Sans Condensed Bold 14", "\"DejaVu Sans\"", "14pt", "bold", "normal", "condensed"},
        {"Noto Sans Semi-Condensed Italic 9", "\"Noto Sans\"", "9pt", "normal", "italic", "semi-condensed"},
        {"DejaVu Serif Bold Oblique 12.5", "\"DejaVu Serif\"", "12.5pt", "bold", "oblique", "normal"},
        {"Cantarell Light 10", "\"Cantarell\"", "10pt", "300", "normal", "normal"},
        {"Sans 13px", "\"Sans\"", "13px", "normal", "normal", "normal"},
        {"Monospace", "\"Monospace\"", "10pt", "normal", "normal", "normal"},  // no size: 10 points
        {"Sans,Serif Heavy 8", "\"Sans\", \"Serif\"", "8pt", "900", "normal", "normal"},
        {"", "monospace", "10pt", "normal", "normal", "normal"},
        {"Evil\";} * {color: red;} x 11", "\"Evil\\\";} * {color: red;} x\"", "11pt", "normal", "normal", "normal"},
    };
    for (const auto& c : cases) {
        std::string sheet = sheet_for(c.font);
        // The tail of a cell block, from the family to the closing brace. The colour line before
        // it is left out because it differs from block to block.
        const std::string expected = std::string("  font-family: ") + c.family + ";\r\n  font-size: " + c.size + ";\r\n  font-weight: " + c.weight +
                   ";\r\n  font-style: " + c.style + ";\r\n  font-stretch: " + c.stretch + ";\r\n}\r\n";
        // In each of the nine blocks of the cells' kinds.
        size_t count = 0;
        for (size_t at = sheet.find(expected); at != std::string::npos; at = sheet.find(expected, at + 1)) count++;
        // Of the thirteen blocks in the order test, the current, light, dark and dirty ones carry
        // no font, which leaves nine. The exact count also fails when one of those four gains it.
        EXPECT_EQ(count, 9u) << c.font << "\n" << sheet;
    }
}

TEST(DataGridStyle, ColourTextWithAlphaEntersTheSheetAsRgba) {
    // "#rrggbbaa" holds the alpha as a percentage in hexadecimal; every other form is CSS already.
    struct Case {
        const char* setting;
        const char* css;
    };
    // The last two digits are read as a number up to 100: 0x32 is 50 and gives 0.5, 0x64 is 100
    // and gives 1, 0x07 gives 0.07, and 0xff is 255, which is cut to 1. The other pairs are plain
    // bytes, so 1a2b3c becomes 26,43,60. The four-digit form is passed on untouched.
    const Case cases[] = {
        {"#00ff0032", "rgba(0,255,0,0.5)"},
        {"#FF000064", "rgba(255,0,0,1)"},
        {"#1a2b3c07", "rgba(26,43,60,0.07)"},
        {"#0000ffff", "rgba(0,0,255,1)"},  // past 100 % is opaque
        {"#112233", "#112233"},
        {"#abcd", "#abcd"},
        {"rgba(1,2,3,0.5)", "rgba(1,2,3,0.5)"},
        {"rgb(1,2,3)", "rgb(1,2,3)"},
        {"hsl(120,100%,50%)", "hsl(120,100%,50%)"},
        {"teal", "teal"},
    };
    auto setting = adopt(corvane_brennic_contracts_setting_user_setting_new());
    auto* group = corvane_brennic_contracts_setting_user_setting_get_datagrid(setting.get());
    for (const auto& c : cases) {
        // One text goes into three settings, so the conversion is checked for two backgrounds and
        // for a cell's text colour.
        corvane_brennic_contracts_setting_data_grid_setting_set_color_current(group, c.setting);
        corvane_brennic_contracts_setting_data_grid_setting_set_color_bg_dirty(group, c.setting);
        corvane_brennic_contracts_setting_data_grid_setting_set_color_dbnull(group, c.setting);
        // The setting must hand back the text as it was given: the conversion belongs to building
        // the sheet, not to storing the colour.
        ASSERT_STREQ(corvane_brennic_contracts_setting_data_grid_setting_get_color_current(group), c.setting);
        std::string sheet = quillet::grid::data_grid_style_sheet(group);
        std::string css = c.css;
        EXPECT_EQ(sheet.rfind("\r\n.datagrid-current {\r\n  background-color: " + css + ";\r\n}\r\n", 0), 0u)
            << c.setting << "\n" << sheet;
        EXPECT_NE(sheet.find(".datagrid-dirty {\r\n  background-color: " + css + ";"), std::string::npos) << c.setting;
        EXPECT_NE(sheet.find(".datagrid-dbnull {\r\n  color: " + css + ";"), std::string::npos) << c.setting;
    }
}
