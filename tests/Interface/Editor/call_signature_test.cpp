// The call at the cursor: its callee word, where the word is looked up, and the signature's markup
// with the argument being typed marked.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "Common/ref.hpp"
#include "Interface/Editor/call_signature.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/IntelliSense/member_type.hpp"
#include "tests/Interface/IntelliSense/intellisense_test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace signature = corvane::editor::signature;

namespace {

// A buffer with the cursor at its end.
Ref<GtkTextBuffer> typed(const char* text) {
    auto buffer = adopt(gtk_text_buffer_new(nullptr));
    // The text goes in ahead of the insert mark, which has right gravity, so setting the text
    // pushes the cursor to the end and no separate cursor move is needed. The length of -1 means
    // the text is zero-terminated.
    gtk_text_buffer_set_text(buffer.get(), text, -1);
    return buffer;
}

// The opening tag expected before the current argument. The tables compare the markup literally,
// so the attribute order and the quotes count too, not just the look.
const std::string kMark = "<span foreground=\"red\" underline=\"single\">";

}  // namespace

// The callee is the text between the last blank and the opening parenthesis. Only a blank
// separates: a newline or "=" stays in the word, so "x=f(" gives "x=f". The key then splits the
// word at its dots. One part is looked up in schema "FUN", two parts are schema and member, and
// with four, "db.s.t.f", the first three fill schema, table and member while "f" drops out.
TEST(CallSignature, CalleeWordAndWhereItIsLookedUp) {
    struct Case { const char* text; const char* callee; const char* schema; const char* table; const char* member; };
    const Case cases[] = {
        {"SELECT count(", "count", "FUN", "", "count"},
        {"SELECT count(x, ", "count", "FUN", "", "count"},
        {"SELECT public.area(", "public.area", "public", "", "area"},
        {"SELECT db.s.t.f(", "db.s.t.f", "db", "s", "t"},
        {"SELECT\ncount(", "SELECT\ncount", "FUN", "", "SELECT\ncount"},
        {"x=f(", "x=f", "FUN", "", "x=f"},
        {"count(", "count", "FUN", "", "count"},
        {"SELECT 1", "", "FUN", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto buffer = typed(c.text);
        std::string callee = signature::callee_word(buffer.get());
        EXPECT_EQ(callee, c.callee);
        // The key is made from the callee just computed, not from the expected one, so a wrong
        // word shows up in the key checks as well.
        auto key = signature::lookup_key(callee);
        EXPECT_EQ(key.schema, c.schema);
        EXPECT_EQ(key.table, c.table);
        EXPECT_EQ(key.member, c.member);
    }
}

// The commas typed after the nearest "(" give the index of the marked parameter. For "f(a, g(b), "
// that text is "b), ", with one comma, so index 1, the parameter b, is marked. "f(x, y, z," has
// three commas and so points past c, which leaves nothing marked.
TEST(CallSignature, TheArgumentBeingTypedIsMarked) {
    struct Case { const char* signature; const char* text; std::string markup; };
    // Each parameter keeps its own white space and is followed by ", ", so a parameter after a
    // comma and a blank shows with two blanks before it.
    const Case cases[] = {
        {"int4 f(a, b, c)", "f(", "int4 f(" + kMark + "a</span>,  b,  c)"},
        {"int4 f(a, b, c)", "f(x", "int4 f(" + kMark + "a</span>,  b,  c)"},
        {"int4 f(a, b, c)", "f(x,", "int4 f(a, " + kMark + " b</span>,  c)"},
        {"int4 f(a, b, c)", "f(x, y, z,", "int4 f(a,  b,  c)"},
        // Only the text after the nearest "(" counts.
        {"int4 f(a, b, c)", "f(a, g(b), ", "int4 f(a, " + kMark + " b</span>,  c)"},
        {"int4 abs(integer)", "SELECT abs(", "int4 abs(" + kMark + "integer</span>)"},
        {"text left(text, integer)", "SELECT left(name, ", "text left(text, " + kMark + " integer</span>)"},
        {"timestamptz now()", "now(", "timestamptz now()"},
        {"", "f(", ""},
        // The signature's own text is escaped.
        {"bool lt(a <b>, c & d)", "lt(", "bool lt(" + kMark + "a &lt;b&gt;</span>,  c &amp; d)"},
        // Without a closing parenthesis the last character ends the text.
        {"f(a, b", "f(", "f(" + kMark + "a</span>,  b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.signature) + " / " + c.text);
        auto buffer = typed(c.text);
        std::string markup = signature::markup(c.signature, signature::typed_arguments(buffer.get()));
        EXPECT_EQ(markup, c.markup);
        // An empty signature gives empty markup, and there is nothing to parse. Otherwise Pango
        // must accept the string, which catches an unescaped "<" or "&" and an unclosed span.
        if (!markup.empty()) {
            EXPECT_TRUE(pango_parse_markup(markup.c_str(), -1, 0, nullptr, nullptr, nullptr, nullptr));
        }
    }
}

TEST(CallSignature, FoundInTheHostOfTheConnection) {
    auto host = adopt(corvane_interface_intelli_sense_data_host_new("db"));
    // A callee without dots is looked up under "FUN", so count has to carry that schema to be
    // found by its bare name. The function area sits under "public" and needs the qualified form.
    auto fn = member(2, CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_FUNCTION, 0, "db", "FUN", "", "count", "bigint",
                     "bigint count(\"any\")");
    auto area = member(2, CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_FUNCTION, 0, "db", "public", "", "area", "float8",
                       "float8 area(box)");
    corvane_interface_intelli_sense_data_host_append(host.get(), fn.get());
    corvane_interface_intelli_sense_data_host_append(host.get(), area.get());
    auto* manager = corvane_interface_intelli_sense_data_host_manager_get_singleton();
    corvane_interface_intelli_sense_data_host_manager_register_datahost(manager, "SIG-1", host.get());
    EXPECT_EQ(signature::find("SIG-1", typed("SELECT count(").get()), "bigint count(\"any\")");
    EXPECT_EQ(signature::find("SIG-1", typed("SELECT public.area(").get()), "float8 area(box)");
    EXPECT_EQ(signature::find("SIG-1", typed("SELECT COUNT(").get()), "") << "exact, case-sensitive key";
    // The newline stays in the callee, so the key's member is "SELECT\ncount", which the host does
    // not hold. An unknown or empty connection id likewise gives an empty string.
    EXPECT_EQ(signature::find("SIG-1", typed("SELECT\ncount(").get()), "");
    EXPECT_EQ(signature::find("SIG-none", typed("SELECT count(").get()), "");
    EXPECT_EQ(signature::find("", typed("SELECT count(").get()), "");
    // The manager is a singleton that outlives this test, so the host is taken out again under the
    // same id.
    corvane_interface_intelli_sense_data_host_manager_shutdown_datahost(manager, "SIG-1");
}
