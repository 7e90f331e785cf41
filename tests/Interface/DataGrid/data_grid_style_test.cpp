#include <gtest/gtest.h>

#include <string>

#include "Common/ref.hpp"
#include "Interface/DataGrid/data_grid_style.hpp"

using namespace corvane;

namespace {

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
    EXPECT_EQ(sheet.rfind("\r\n.datagrid-current {\r\n  background-color: #abcdef;\r\n}\r\n", 0), 0u);
    const char* order[] = {".datagrid-current", ".datagrid-light", ".datagrid-dark", ".datagrid-dirty",
                           ".datagrid-binary", ".datagrid-compute", ".datagrid-datetime", ".datagrid-float",
                           ".datagrid-integer", ".datagrid-spatial", ".datagrid-string", ".datagrid-dbnull",
                           ".datagrid-others"};
    size_t at = 0;
    for (const char* block : order) {
        size_t found = sheet.find(block, at);
        ASSERT_NE(found, std::string::npos) << block;
        at = found;
    }
    EXPECT_NE(sheet.find("\r\n.datagrid-integer {\r\n  color: #112233;\r\n  font-family: DejaVu Sans Mono;\r\n"
                         "  font-size: 11pt;\r\n  font-weight: normal;\r\n}\r\n"),
              std::string::npos)
        << sheet;
    EXPECT_EQ(sheet.find('\n'), sheet.find("\r\n") + 1);
}

TEST(DataGridStyle, FontNamesThatTheExpressionDoesNotReadWhole) {
    struct Case {
        const char* font;
        const char* family;
        const char* size;
    };
    const Case cases[] = {
        {"DejaVu Sans Mono 11", "DejaVu Sans Mono", "11"},
        {"Monospace", "monospace", "10"},  // no size: no match
        {"Noto Sans-Bold 9", "Noto", "10"},  // stops at the dash; a missing size is the default size
    };
    for (const auto& c : cases) {
        std::string sheet = sheet_for(c.font);
        std::string expected = std::string("  font-family: ") + c.family + ";\r\n  font-size: " + c.size + "pt;\r\n";
        EXPECT_NE(sheet.find(expected), std::string::npos) << c.font << "\n" << sheet;
    }
}
