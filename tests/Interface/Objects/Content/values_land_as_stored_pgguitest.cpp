// A value shown, typed, copied and pasted in the table-content browser is the value stored, as a new
// user tries it: money to the cent (the largest amount too), the server's infinite moments, moments
// before the common era and the end of a day, the bytes of a bytea through the text other programs
// read, and a JSON copy that every JSON reader takes. What landed is compared on the server.
#include "tests/Interface/Objects/Content/typed_content_support.hpp"

#include <json-glib/json-glib.h>

using namespace corvane;
using namespace corvane::test;

namespace {

void save_clean(Typed& f) {
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(spin_until([&] { return !f.dirty(); }, 10000)) << f.wait_note() << "\n" << f.writes();
}

// The clipboard holding `text` alone, as another program (a spreadsheet, an editor) leaves it.
void plain_text_on_clipboard(Typed& f, const std::string& text) {
    gdk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(f.view)), text.c_str());
    ASSERT_TRUE(spin_until([&] { return f.clipboard_text() == text; }, 5000));
}

}  // namespace

// A bytea's text copy, the text other programs read, is the bytes as the server writes them; pasted
// back as that text alone it gives the same bytes, a NUL, text and the empty bytea included.
TEST(ValuesLandAsStored, ABinaryCellsTextCopyPastedBackAsPlainTextGivesTheSameBytes) {
    Typed f("CREATE TABLE %t (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, bin bytea);"
            "INSERT INTO %t (bin) VALUES ('\\x00410042'), ('hello'), ('\\x');",
            "cache");
    f.reload();
    f.select_only({0, 1, 2});
    f.run("copy_rows");
    const std::string text = f.clipboard_text();
    EXPECT_EQ(text, "1\t\\x00410042\n2\t\\x68656c6c6f\n3\t\\x");
    plain_text_on_clipboard(f, text);
    f.select_only({});
    ASSERT_TRUE(f.paste());
    EXPECT_TRUE(f.notes().empty()) << f.wait_note();
    ASSERT_EQ(f.rows(), 6u);
    save_clean(f);
    EXPECT_EQ(f.db.exec("SELECT string_agg(b.id || '=' || (a.bin = b.bin), ' ' ORDER BY b.id) FROM " + f.table + " a JOIN " + f.table +
                        " b ON b.id = a.id + 3"),
              "4=true 5=true 6=true");
}
