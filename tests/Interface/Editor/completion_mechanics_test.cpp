// The completion mechanics shared by the editor's providers: the word and range around the cursor,
// the trigger test, filtering, the member and snippet lookups with their fallbacks and limits, and
// the rows they become.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "Common/ref.hpp"
#include "Interface/Editor/completion_mechanics.hpp"
#include "Interface/IntelliSense/code_unit_text_unit.hpp"
#include "Interface/IntelliSense/data_target.hpp"
#include "Interface/IntelliSense/member_type.hpp"
#include "tests/Interface/IntelliSense/intellisense_test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace completion = corvane::editor::completion;

namespace {

// A buffer from text where "|" marks the cursor and "[" "]" a selection.
Ref<GtkTextBuffer> buffer_at(const std::string& marked) {
    // The markers are stripped from the text, and their positions are kept as character offsets
    // because GtkTextIter offsets count characters, not bytes. -1 means the marker was not seen. A
    // '[' needs its ']' too, and it takes precedence over a '|'.
    std::string text;
    int cursor = -1, sel_start = -1, sel_end = -1, chars = 0;
    for (size_t i = 0; i < marked.size(); ++i) {
        char c = marked[i];
        if (c == '|') cursor = chars;
        else if (c == '[') sel_start = chars;
        else if (c == ']') sel_end = chars;
        else {
            text.push_back(c);
            // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so chars counts
            // code points: "ü" is two bytes but moves the offset by one. Counting bytes would put
            // the cursor of "grüße.stra|ße" two places too far right.
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
        }
    }
    auto buffer = adopt(gtk_text_buffer_new(nullptr));
    // GTK treats set_text as an irreversible action, so the initial fill is not on the undo stack.
    // An undo in a test can therefore only revert what the test did afterwards.
    gtk_text_buffer_set_text(buffer.get(), text.c_str(), -1);
    GtkTextIter a, b;
    if (sel_start >= 0) {
        gtk_text_buffer_get_iter_at_offset(buffer.get(), &a, sel_start);
        gtk_text_buffer_get_iter_at_offset(buffer.get(), &b, sel_end);
        // The insertion mark goes to the end and the selection bound to the start, as after
        // dragging from left to right.
        gtk_text_buffer_select_range(buffer.get(), &b, &a);
    } else {
        // Text without any marker gets its cursor at the end, since chars by then holds the full
        // length.
        gtk_text_buffer_get_iter_at_offset(buffer.get(), &a, cursor < 0 ? chars : cursor);
        gtk_text_buffer_place_cursor(buffer.get(), &a);
    }
    return buffer;
}

std::string text_of(GtkTextBuffer* buffer) {
    GtkTextIter s, e;
    gtk_text_buffer_get_bounds(buffer, &s, &e);
    // GTK returns a newly allocated string, which CString owns. The return statement copies it
    // into a std::string before it is released.
    CString t(gtk_text_buffer_get_text(buffer, &s, &e, TRUE));
    return t.get();
}

// Reads back the span that proposal_range picks for replacement, so cases can compare plain text
// instead of iterator offsets.
std::string range_text(GtkTextBuffer* buffer) {
    GtkTextIter s, e;
    completion::proposal_range(buffer, &s, &e);
    CString t(gtk_text_buffer_get_text(buffer, &s, &e, TRUE));
    return t.get();
}

using Proposal = CorvaneInterfaceEditorProposal;

// Collects the row names in model order. get_item hands over a reference, which adopt takes, and
// each name is copied before that reference is dropped.
std::vector<std::string> names_in(GListModel* model) {
    std::vector<std::string> out;
    for (guint i = 0; i < g_list_model_get_n_items(model); ++i) {
        auto p = adopt(static_cast<Proposal*>(g_list_model_get_item(model, i)));
        out.emplace_back(corvane_interface_editor_proposal_get_name(p.get()));
    }
    return out;
}

constexpr gint8 kStructure = CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_STRUCTURE;

// The category is a plain guint, so a case can pass zero or several kinds combined. The database
// comes last because nearly all cases keep the default "db".
Ref<MemberDetail> of_kind(guint category, const char* schema, const char* entity, const char* name,
                          const char* type = "", const char* signature = "", const char* comment = "",
                          const char* db = "db") {
    return member(kStructure, category, 0, db, schema, entity, name, type, signature, comment);
}

void add(DataHost* host, const Ref<MemberDetail>& m) { corvane_interface_intelli_sense_data_host_append(host, m.get()); }

// Each range is a pair of character offsets into the text, start included and end excluded: {7, 9}
// in "SELECT $1, ${x}" covers "$1". The ranges go in unsorted and unchecked, so a test can supply
// bad ones.
Ref<CorvaneInterfaceIntelliSenseCodeUnit> snippet(const char* trigger, const char* text = "",
                                                  std::vector<std::pair<int, int>> ranges = {}) {
    auto u = adopt(corvane_interface_intelli_sense_code_unit_new());
    corvane_interface_intelli_sense_code_unit_set_trigger(u.get(), trigger);
    corvane_interface_intelli_sense_code_unit_set_text(u.get(), text);
    for (auto [a, b] : ranges) {
        CorvaneInterfaceIntelliSenseCodeUnitTextUnit r{a, b};
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_interface_intelli_sense_code_unit_get_placeholders(u.get())), &r);
    }
    return u;
}

Ref<GListStore> snippet_list(const std::vector<const char*>& triggers) {
    auto store = adopt(g_list_store_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_CODE_UNIT));
    // The list store takes its own reference on append, so the temporary Ref may go at the end of
    // the statement.
    for (const char* t : triggers) g_list_store_append(store.get(), snippet(t).get());
    return store;
}

std::vector<std::string> triggers_of(const std::vector<Ref<CorvaneInterfaceIntelliSenseCodeUnit>>& units) {
    std::vector<std::string> out;
    for (const auto& u : units) out.emplace_back(corvane_interface_intelli_sense_code_unit_get_trigger(u.get()));
    return out;
}

}  // namespace

TEST(CompletionWords, ContextWordIsDottedAndRangeIsTheLastPart) {
    struct Case { const char* marked; const char* word; const char* range; };
    // The word reaches across dots in both directions from the cursor and keeps its quotes, while
    // the range is only the part under the cursor without them: "x.`y`" gives y. With a delimiter
    // or nothing directly before the cursor, what follows can still count: "abc |def" gives def,
    // but "|(abc" gives nothing.
    const Case cases[] = {
        {"SELECT colu|mn FROM t", "column", "column"},
        {"SELECT public.us|", "public.us", "us"},
        {"SELECT * FROM public.users.na|", "public.users.na", "na"},
        {"\"Orders\".ord|", "\"Orders\".ord", "ord"},
        {"abc |", "", ""},
        {"abc |def", "def", "def"},
        {"(abc|", "abc", "abc"},
        {"|", "", ""},
        {"|(abc", "", ""},
        {"x|", "x", "x"},
        {"SELECT\n\tcol|", "col", "col"},
        {"a+b|*c", "b", "b"},
        {"f(x.`y|`)", "x.`y`", "y"},
        {"grüße.stra|ße", "grüße.straße", "straße"},
        // A selection is replaced whatever the delimiters.
        {"SELECT [a.b c] x", "", "a.b c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marked);
        auto buffer = buffer_at(c.marked);
        // The selection case checks only the range; its empty word field is a filler and is not
        // compared.
        if (std::string(c.marked).find('[') == std::string::npos) {
            EXPECT_EQ(completion::context_word(buffer.get()), c.word);
        }
        EXPECT_EQ(range_text(buffer.get()), c.range);
    }
}

TEST(CompletionWords, AcceptingReplacesTheRangeAsOneUndoStep) {
    struct Case { const char* marked; const char* text; const char* after; };
    // The cases cover a cursor inside a word, a dotted name whose earlier parts must survive, a
    // selection that spans a delimiter, and a multi-line text whose tabs and line breaks must
    // arrive unchanged.
    const Case cases[] = {
        {"SELECT colu|mn FROM t", "column_name", "SELECT column_name FROM t"},
        {"SELECT * FROM public.ord|", "orders", "SELECT * FROM public.orders"},
        {"SELECT [x.y z] FROM t", "id", "SELECT id FROM t"},
        {"SELECT x|", "CASE\n\tWHEN a THEN b\nEND;", "SELECT CASE\n\tWHEN a THEN b\nEND;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marked);
        auto buffer = buffer_at(c.marked);
        // The text is read back from the buffer because the marked string still holds the markers
        // and could not be compared after the undo.
        const std::string before = text_of(buffer.get());
        completion::replace_range(buffer.get(), c.text);
        EXPECT_EQ(text_of(buffer.get()), c.after);
        // A single undo must restore everything. If the deletion and the insertion were separate
        // steps, this would bring back only the state between them, such as "SELECT  FROM t".
        gtk_text_buffer_undo(buffer.get());
        EXPECT_EQ(text_of(buffer.get()), before);
    }
}

TEST(CompletionWords, PrintableNonDelimitersTrigger) {
    // The dot and the double quote count as triggers because they are part of a dotted or quoted
    // name; 0xE9 is "é", so letters outside ASCII count as well.
    for (gunichar ch : {gunichar('a'), gunichar('Z'), gunichar('_'), gunichar('.'), gunichar('"'), gunichar('7'), gunichar(0xE9)})
        EXPECT_TRUE(completion::is_trigger(ch)) << ch;
    // These fail for two different reasons: some are delimiters, such as the comma and the
    // brackets, and 0x01 is simply not printable.
    for (gunichar ch : {gunichar(' '), gunichar(','), gunichar(';'), gunichar('('), gunichar(')'), gunichar('*'), gunichar('\n'),
                        gunichar('\t'), gunichar('\r'), gunichar(0x01)})
        EXPECT_FALSE(completion::is_trigger(ch)) << ch;
}

TEST(CompletionRows, FilterIsByNamePrefixIgnoringCase) {
    // "INSELECT" contains the prefix but does not start with it, and "set" shares only its first
    // two letters, so both must be filtered out. The remaining three differ in case and keep their
    // store order.
    auto store = adopt(g_list_store_new(CORVANE_INTERFACE_EDITOR_TYPE_PROPOSAL));
    for (const char* name : {"SELECT", "INSELECT", "selection", "Sel", "set"})
        g_list_store_append(store.get(), adopt(corvane_interface_editor_proposal_new("", "", name, "")).get());
    auto model = adopt(completion::filtered(store.get(), "sel"));
    EXPECT_EQ(names_in(model.get()), (std::vector<std::string>{"SELECT", "selection", "Sel"}));
    // An empty prefix matches every row, so all five come through.
    auto all = adopt(completion::filtered(store.get(), ""));
    EXPECT_EQ(g_list_model_get_n_items(all.get()), 5u);
    // A population refills the same store: an earlier filter model shows the newest rows.
    g_list_store_remove_all(store.get());
    // The filter model made for "sel" is still held here and is not rebuilt. It has to follow the
    // store's change signals to drop the old rows and show this one.
    g_list_store_append(store.get(), adopt(corvane_interface_editor_proposal_new("", "", "select_new", "")).get());
    EXPECT_EQ(names_in(model.get()), (std::vector<std::string>{"select_new"}));
}

TEST(CompletionRows, MembersFollowTheFallbackTable) {
    auto host = adopt(corvane_interface_intelli_sense_data_host_new("db"));
    // A borrowed pointer for the calls below; the Ref above keeps the host alive until the test
    // ends.
    auto* h = host.get();
    add(h, of_kind(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_SCHEMA, "public", "", "public"));
    add(h, of_kind(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE, "public", "", "orders"));
    add(h, of_kind(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE, "public", "", "customers"));
    add(h, column("db", "public", "orders", "id", 1));
    add(h, column("db", "public", "orders", "customer_id", 2));
    add(h, column("db", "public", "orders", "cu_note", 3));
    // The second "orders" table sits in another schema, which tells the steps apart: "orders.cu"
    // names no schema and finds this column, "public.orders.cu" stops at the public columns, and
    // "public.orders.cut" finds none there and falls back to this one.
    add(h, column("db", "sales", "orders", "cutoff", 1));
    add(h, column("db", "public", "customers", "id", 1));
    // This gives schema x a member that does not match "zo". The lookup of "x.zo" must therefore
    // fall through because nothing matched, not because the schema is unknown.
    add(h, of_kind(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE, "x", "", "xtab"));
    // The keywords are reached by a bare prefix, as "cu" finds CUBE regardless of case, or as the
    // last fallback of a dotted word, as "x.zo" finds ZONE.
    add(h, keyword("db", "CUBE"));
    add(h, keyword("db", "ZONE"));

    struct Case { const char* word; std::vector<std::string> names; };
    const Case cases[] = {
        {"cu", {"cutoff", "customers", "customer_id", "cu_note", "CUBE"}},
        {"", {}},
        // a.b: the columns of table a, else the members of schema a, else any member named b...
        {"orders.cu", {"cutoff", "customer_id", "cu_note"}},
        {"public.", {"public", "orders", "id", "customers", "customer_id", "cu_note", "id"}},
        {"x.zo", {"ZONE"}},
        // a.b.c: the columns of a.b, else of table b in any schema, else any member named c.
        {"public.orders.cu", {"customer_id", "cu_note"}},
        {"public.orders.cut", {"cutoff"}},
        {"public.orders.zo", {"ZONE"}},
        {"db.public.orders.cu", {"customer_id", "cu_note"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        auto members = completion::lookup_members(h, c.word, 168);
        auto got = names_of(members.get());
        // Both sides are sorted because the order of the host's results is not part of this test.
        // Duplicates still count: "public." must yield "id" twice, once from each table, since the
        // lookup itself does not merge names.
        std::sort(got.begin(), got.end());
        auto want = c.names;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
    // Without a host nothing is found.
    EXPECT_EQ(list_size(completion::lookup_members(nullptr, "cu", 168).get()), 0);
}

TEST(CompletionRows, APopulationIsBoundedAndNamesAreListedOnce) {
    auto host = adopt(corvane_interface_intelli_sense_data_host_new("db"));
    char name[32];
    // All 400 names match the prefix "k", well over the limit of 168, so only the limit can
    // explain the size checked below.
    for (int i = 0; i < 400; ++i) {
        g_snprintf(name, sizeof name, "k_%03d", i);
        add(host.get(), keyword("db", name));
    }
    auto members = completion::lookup_members(host.get(), "k", 24 * 7);
    EXPECT_EQ(list_size(members.get()), 168);

    // The same name from two tables: one row, the first met.
    auto list = member_list();
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list.get()), column("db", "public", "orders", "id", 1).get());
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list.get()), column("db", "public", "items", "id", 1).get());
    // Names are compared with their case here, unlike in the prefix filter: "ID" is a different
    // name from "id" and keeps its own row.
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list.get()), column("db", "public", "items", "ID", 2).get());
    auto store = adopt(g_list_store_new(CORVANE_INTERFACE_EDITOR_TYPE_PROPOSAL));
    // A row left from an earlier population. Filling must replace the contents of the store, so
    // "stale" may not show up among the names below.
    g_list_store_append(store.get(), adopt(corvane_interface_editor_proposal_new("", "", "stale", "")).get());
    completion::fill_member_store(store.get(), list.get());
    // A fatal check, because the next line reads item 0 and needs it to exist.
    ASSERT_EQ(names_in(G_LIST_MODEL(store.get())), (std::vector<std::string>{"id", "ID"}));
    auto first = adopt(static_cast<Proposal*>(g_list_model_get_item(G_LIST_MODEL(store.get()), 0)));
    // For a column the schema field of the row holds the table name, so "orders" proves that the
    // first "id" was kept and the one from "items" dropped.
    EXPECT_STREQ(corvane_interface_editor_proposal_get_schema(first.get()), "orders");
}

TEST(CompletionRows, EachKindOfMemberHasItsRow) {
    const std::string red = "<span foreground=\"red\"><b>";
    // kind is the member's type text and defaults to "integer[]". That default shows which rows
    // print the type itself (column, function, variable) and which print a fixed label. For a
    // table it also selects the icon: a view type gives a view row, and any other text here,
    // "FOREIGN" included, stays a table.
    struct Case { guint category; const char* icon; const char* before; std::string after; const char* kind = "integer[]"; };
    const Case cases[] = {
        // Relations come as tables with the server's table type; views are labelled as views.
        {CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE, "corvane-object-table", "public", red + "TABLE</b></span>", "BASE TABLE"},
        {CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE, "corvane-object-view", "public", red + "VIEW</b></span>", "VIEW"},
        {CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE, "corvane-object-materialized", "public", red + "VIEW</b></span>",
         "MATERIALIZED VIEW"},
        {CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE, "corvane-object-table", "public", red + "TABLE</b></span>", "FOREIGN"},
        {CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_DATABASE, "corvane-object-database", "", red + "DATABASE</b></span>"},
        {CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_SCHEMA, "corvane-object-schema", "db", red + "SCHEMA</b></span>"},
        {CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE, "corvane-object-table", "public", red + "TABLE</b></span>"},
        {CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_VIEW, "corvane-object-view", "public", red + "VIEW</b></span>"},
        {CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_COLUMN, "corvane-object-column", "orders", "integer[]"},
        {CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_KEYWORD, "corvane-object-keyword", "public", red + "KEYWORD</b></span>"},
        {CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_FUNCTION, "corvane-object-function", "public", "integer[]"},
        {CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_VARIABLE, "corvane-object-variable", "public", "integer[]"},
        {CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_PROCEDURE, "corvane-object-keyword", "public", red + "KEYWORD</b></span>"},
        {CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE | CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_VIEW,
         "corvane-object-keyword", "public", red + "KEYWORD</b></span>"},
        {0, "corvane-object-keyword", "public", red + "KEYWORD</b></span>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.icon) + " " + c.kind);
        // Every member gets the same schema, entity and name, with "db" as its database, so the
        // expected before text shows which field the row took: the database for a schema, the
        // entity for a column, nothing for a database, and "public" for the others. Categories
        // without a row of their own, such as zero or table and view combined, end up as keywords.
        auto m = of_kind(c.category, "public", "orders", "thing", c.kind, "f(a)", "a note");
        auto p = completion::member_proposal(m.get());
        EXPECT_STREQ(corvane_interface_editor_proposal_get_icon(p.get()), c.icon);
        EXPECT_STREQ(corvane_interface_editor_proposal_get_schema(p.get()), c.before);
        EXPECT_STREQ(corvane_interface_editor_proposal_get_name(p.get()), "thing");
        EXPECT_EQ(corvane_interface_editor_proposal_get_type_name(p.get()), c.after);
        EXPECT_STREQ(corvane_interface_editor_proposal_get_detail(p.get()), "f(a)");
        EXPECT_STREQ(corvane_interface_editor_proposal_get_comment(p.get()), "a note");
    }
}

TEST(CompletionRows, DatabaseTextsAreEscapedBeforeTheyBecomeMarkup) {
    // A function is used because its type text is shown directly, without the coloured label that
    // would bring its own tags into the check below.
    auto m = of_kind(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_FUNCTION, "public", "", "lt",
                     "setof <weird> & co", "boolean lt(a <b>, c)", "returns <b>true</b> & more");
    auto p = completion::member_proposal(m.get());
    for (const char* markup : {corvane_interface_editor_proposal_get_type_name(p.get()),
                               corvane_interface_editor_proposal_get_detail(p.get()),
                               corvane_interface_editor_proposal_get_comment(p.get())}) {
        SCOPED_TRACE(markup);
        CString plain;
        // Parsing fails on a bare "&" or an unknown tag such as "<weird>". Length -1 means the
        // text ends at its terminator, and the accelerator marker 0 turns that feature off.
        ASSERT_TRUE(pango_parse_markup(markup, -1, 0, nullptr, plain.out(), nullptr, nullptr));
        // Parsing alone is not enough: an unescaped "<b>true</b>" is valid markup and would be
        // shown in bold. No "<" may remain at all.
        EXPECT_EQ(std::string(markup).find('<'), std::string::npos);
    }
    EXPECT_STREQ(corvane_interface_editor_proposal_get_detail(p.get()), "boolean lt(a &lt;b&gt;, c)");

    auto unit = snippet("lt", "SELECT a < b && c;");
    corvane_interface_intelli_sense_code_unit_set_description(unit.get(), "1 < 2");
    corvane_interface_intelli_sense_code_unit_set_category(unit.get(), "<DQL>");
    auto row = completion::snippet_proposal(unit.get());
    EXPECT_STREQ(corvane_interface_editor_proposal_get_detail(row.get()), "SELECT a &lt; b &amp;&amp; c;");
    EXPECT_STREQ(corvane_interface_editor_proposal_get_comment(row.get()), "1 &lt; 2");
    // Only the category text is escaped; the span around it is the row's own markup and has to
    // stay intact.
    EXPECT_STREQ(corvane_interface_editor_proposal_get_type_name(row.get()), "<span foreground=\"red\"><b>&lt;DQL&gt;</b></span>");
    // The pointers are compared, so the row must lead back to the same unit object, whose text is
    // still unescaped, and not to a look-alike.
    EXPECT_EQ(completion::proposal_code_unit(row.get()), unit.get());
}

TEST(CompletionRows, SnippetsMatchTheirTriggerPrefixInListOrderUpToALimit) {
    auto store = snippet_list({"select", "update", "Selall", "SELECT_TOP", "insert", "sel"});
    struct Case { const char* word; int limit; std::vector<std::string> triggers; };
    // Only the last dotted part counts, without its quotes and regardless of case. "x." leaves an
    // empty prefix that matches all six triggers, "selecting" is longer than any trigger and
    // matches none, and a limit of 0 returns nothing even though four would match. The order is
    // that of the list, so "sel" comes last although it is the exact match.
    const Case cases[] = {
        {"SEL", 8, {"select", "Selall", "SELECT_TOP", "sel"}},
        {"sel", 8, {"select", "Selall", "SELECT_TOP", "sel"}},
        {"\"sel\"", 8, {"select", "Selall", "SELECT_TOP", "sel"}},
        {"x.sel", 8, {"select", "Selall", "SELECT_TOP", "sel"}},
        {"x.", 8, {"select", "update", "Selall", "SELECT_TOP", "insert", "sel"}},
        {"", 3, {"select", "update", "Selall"}},
        {"selecting", 8, {}},
        {"sel", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(triggers_of(completion::match_snippets(G_LIST_MODEL(store.get()), c.word, c.limit)), c.triggers);
    }
    std::vector<const char*> many;
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) names.push_back("s" + std::string(1, char('a' + i)));
    // The pointers are taken only once names is complete. Taking them while it still grows would
    // leave them dangling when the vector reallocates, as these short strings may be stored inside
    // the string objects themselves.
    for (const auto& n : names) many.push_back(n.c_str());
    auto twelve = snippet_list(many);
    // 24 / 3 gives a limit of 8, so of the twelve triggers "sa" to "sl" only "sa" to "sh" are
    // returned.
    EXPECT_EQ(triggers_of(completion::match_snippets(G_LIST_MODEL(twelve.get()), "s", 24 / 3)),
              std::vector<std::string>(names.begin(), names.begin() + 8));
    EXPECT_TRUE(completion::match_snippets(nullptr, "s", 8).empty());
}

TEST(CompletionRows, PlaceholdersBecomeTabStopsInTextOrder) {
    struct Chunk { std::string text; int focus; };
    // Flattens the snippet into its chunk texts and focus positions. A position of -1 marks plain
    // text between stops, and the tab stops are numbered from 1. The chunks still belong to the
    // snippet, so only copies are kept.
    auto chunks_of = [](GtkSourceSnippet* s) {
        std::vector<Chunk> out;
        for (guint i = 0; i < gtk_source_snippet_get_n_chunks(s); ++i) {
            GtkSourceSnippetChunk* c = gtk_source_snippet_get_nth_chunk(s, i);
            out.push_back({gtk_source_snippet_chunk_get_text(c), gtk_source_snippet_chunk_get_focus_position(c)});
        }
        return out;
    };
    // "UPDATE table_reference SET c = e WHERE w;" with its ranges listed out of order, one of them
    // overlapping, one past the end and one empty.
    const char* text = "UPDATE tablé_reference \nSET column_1 = expr1 \nWHERE where_condition;";
    // In order of their starts, {5, 5} is empty and dropped, {7, 22} becomes stop 1, {10, 12}
    // begins inside it and is dropped, {28, 36}, {39, 44} and {52, 67} become stops 2 to 4, and
    // {60, 99} is dropped because the text has 68 characters. The "é" makes sure offsets count
    // characters: read as bytes, every range after it would be one place off.
    auto unit = snippet("upd", text, {{28, 36}, {7, 22}, {10, 12}, {52, 67}, {39, 44}, {60, 99}, {5, 5}});
    auto s = adopt(completion::expansion(unit.get()));
    ASSERT_TRUE(s);
    auto chunks = chunks_of(s.get());
    std::vector<std::pair<std::string, int>> got;
    std::string joined;
    for (const auto& c : chunks) {
        got.emplace_back(c.text, c.focus);
        joined += c.text;
    }
    // The chunks put together must give back the whole text, so a dropped range may cost a tab
    // stop but never any characters.
    EXPECT_EQ(joined, text);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"UPDATE ", -1}, {"tablé_reference", 1}, {" \nSET ", -1},
                                                            {"column_1", 2}, {" = ", -1}, {"expr1", 3}, {" \nWHERE ", -1},
                                                            {"where_condition", 4}, {";", -1}}));
    // "$1" in SQL is a parameter, not a snippet variable: the chunk text goes in as it is.
    auto dollars = snippet("p", "SELECT $1, ${x}", {{7, 9}});
    auto d = adopt(completion::expansion(dollars.get()));
    ASSERT_TRUE(d);
    EXPECT_EQ(chunks_of(d.get())[1].text, "$1");
    EXPECT_EQ(chunks_of(d.get())[2].text, ", ${x}");
    // Without placeholders there is no snippet to step through, and the result is null.
    EXPECT_FALSE(adopt(completion::expansion(snippet("none", "SELECT 1").get())));
    // Ranges that are all unusable count as none: {3, 2} runs backwards, {-1, 4} starts before the
    // text, and {0, 9} ends past the 8 characters of "SELECT 1". The last one is rejected, not
    // shortened to fit.
    EXPECT_FALSE(adopt(completion::expansion(snippet("bad", "SELECT 1", {{3, 2}, {-1, 4}, {0, 9}}).get())));
}
