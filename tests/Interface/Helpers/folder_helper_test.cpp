// The folder names made from outside text and the profile folders under the documents folder.
#include <gtest/gtest.h>
#include <string>

#include "Common/ref.hpp"
#include "Interface/Helpers/folder_helper.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

Ref<CorvaneProvidersContractsServer> make(const char* provider, const std::string& title) {
    auto s = adopt(corvane_providers_contracts_server_new_with_provider(provider));
    corvane_providers_contracts_server_set_title(s.get(), title.c_str());
    return s;
}

std::string folder(const TempDir& doc, CorvaneProvidersContractsServer* s) {
    CString f(corvane_interface_helpers_folder_helper_profile_folder(doc.path().c_str(), s));
    return f.get();
}

std::string owner(const std::string& folder) { return read_file(folder + "/.corvane-profile"); }

std::string uuid(CorvaneProvidersContractsServer* s) { return corvane_providers_contracts_server_get_uuid(s); }

}  // namespace

TEST(FolderHelper, ProfilesWithOneTitleGetFoldersOfTheirOwn) {
    TempDir doc;
    for (const std::string& title : {std::string("Sales"), std::string(250, 'x')}) {
        SCOPED_TRACE(title.size());
        auto first = make("PostgreSQL", title);
        auto second = make("PostgreSQL", title);
        std::string a = folder(doc, first.get());
        EXPECT_EQ(a, doc.path() + "/PostgreSQL/" + title.substr(0, 200));
        std::string b = folder(doc, second.get());
        EXPECT_NE(b, a);
        // The second keeps its uuid in its folder name, however long the title.
        std::string name = b.substr(b.rfind('/') + 1);
        EXPECT_LE(name.size(), 200u);
        EXPECT_EQ(name.substr(name.size() - uuid(second.get()).size() - 1), " " + uuid(second.get()));
        EXPECT_EQ(owner(a), uuid(first.get()));
        EXPECT_EQ(owner(b), uuid(second.get()));
        // Each keeps its own, also through a connection's copy that names its saved profile.
        EXPECT_EQ(folder(doc, first.get()), a);
        EXPECT_EQ(folder(doc, second.get()), b);
        auto copy = adopt(corvane_providers_contracts_server_clone(second.get(), TRUE));
        g_object_set_data_full(G_OBJECT(copy.get()), "SERVER", g_object_ref(second.get()), g_object_unref);
        EXPECT_EQ(folder(doc, copy.get()), b);
        EXPECT_EQ(owner(a), uuid(first.get()));
    }
}

TEST(FolderHelper, NamesFromOutsideStayOneFolderBelowTheDocuments) {
    TempDir doc;
    struct Case { const char* provider; std::string title; std::string expected; };
    const Case cases[] = {
        {"PostgreSQL", "../../etc", "/PostgreSQL/.._.._etc"},
        {"PostgreSQL", "..", "/PostgreSQL/_.."},
        {"PostgreSQL", ".", "/PostgreSQL/_."},
        {"PostgreSQL", "", "/PostgreSQL/_"},
        {"../x", "a\\b", "/.._x/a_b"},
        {"PostgreSQL", "line\nbreak\x7f", "/PostgreSQL/line_break_"},
        {"PostgreSQL", "bad\xff", "/PostgreSQL/bad\xef\xbf\xbd"},
        // 201 two-byte characters are cut before a character, at 200 bytes.
        {"PostgreSQL", [] { std::string s; for (int i = 0; i < 201; i++) s += "\xc3\xa9"; return s; }(),
         "/PostgreSQL/" + [] { std::string s; for (int i = 0; i < 100; i++) s += "\xc3\xa9"; return s; }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto s = make(c.provider, c.title);
        EXPECT_EQ(folder(doc, s.get()), doc.path() + c.expected);
        CString name(corvane_interface_helpers_folder_helper_safe_name(c.title.c_str()));
        EXPECT_EQ(c.expected.substr(c.expected.rfind('/') + 1), name.get());
    }
}
