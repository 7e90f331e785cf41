// The contract's defaults: the value builder, get_values and the default getters, over a reader of our own.
#include <gtest/gtest.h>

#include "Common/ref.hpp"
#include "Providers/Contracts/db_object.hpp"
#include "Providers/Contracts/idata_reader.hpp"
#include "Providers/Contracts/value_binary.hpp"
#include "Providers/Contracts/value_date_time.hpp"

#include <cstring>
#include <string>
#include <vector>

using namespace corvane;

namespace {

struct Cell {
    CorvaneProvidersContractsDataType kind;
    const char* text;  // null: SQL NULL; "!": the getter fails
};

// One-row reader over a list of cells; counts the typed getter calls.
struct FakeReader {
    // Must stay first: GObject treats the start of the instance as its own part, and FAKE relies
    // on both having one address.
    GObject parent_instance;
    // Borrowed from the Fixture; null from GObject's zeroed memory until the Fixture sets it.
    std::vector<Cell>* cells;
    int typed_calls;
};
struct FakeReaderClass {
    GObjectClass parent_class;
};

FakeReader* FAKE(gpointer p) { return static_cast<FakeReader*>(p); }
const Cell& cell_of(CorvaneProvidersContractsIDataReader* r, guint16 c) { return (*FAKE(r)->cells)[c]; }

// Serves the string, int32 and binary getters. The call is counted before the cell is looked at,
// so a failing read counts too. The text must not be null here, as strcmp would read it: callers
// have to ask is_null first. The result is a new string for the caller, or null with `error` set.
gchar* typed_text(CorvaneProvidersContractsIDataReader* r, guint16 c, GError** error) {
    FAKE(r)->typed_calls++;
    if (std::strcmp(cell_of(r, c).text, "!") == 0) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "bad cell");
        return nullptr;
    }
    return g_strdup(cell_of(r, c).text);
}

// Fills only some slots; get_variant, get_json and get_timestamp keep the contract's defaults,
// which is how the tests reach those. is_null and get_data_type leave the call counter alone.
void fake_iface_init(CorvaneProvidersContractsIDataReaderInterface* iface) {
    iface->is_null = [](CorvaneProvidersContractsIDataReader* r, guint16 c, GError**) -> gboolean {
        return cell_of(r, c).text == nullptr;
    };
    iface->get_data_type = [](CorvaneProvidersContractsIDataReader* r, guint16 c, GError**) { return cell_of(r, c).kind; };
    iface->get_string = typed_text;
    iface->get_int32 = [](CorvaneProvidersContractsIDataReader* r, guint16 c, GError** e) -> gint32 {
        // A failed read gives 0, so only the error tells it from a cell holding "0".
        CString t(typed_text(r, c, e));
        return t ? atoi(t.get()) : 0;
    };
    iface->get_binary = [](CorvaneProvidersContractsIDataReader* r, guint16 c, gint32* n, GError** e) -> guint8* {
        // The length leaves out the closing NUL: "ab" gives 2. The copied string itself becomes
        // the byte buffer, so the caller frees it.
        gchar* t = typed_text(r, c, e);
        *n = t ? gint32(strlen(t)) : 0;
        return reinterpret_cast<guint8*>(t);
    };
    iface->get_field_count = [](CorvaneProvidersContractsIDataReader* r) -> gint32 { return gint32(FAKE(r)->cells->size()); };
}

G_DEFINE_TYPE_WITH_CODE(FakeReader, fake_reader, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_IDATA_READER, fake_iface_init))
void fake_reader_class_init(FakeReaderClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = [](GObject*, guint, GValue*, GParamSpec*) {};
    // A class that implements an interface has to provide the interface's properties too. The
    // getter above writes nothing; the real count comes from the get_field_count slot.
    g_object_class_override_property(oc, 1, "field-count");
    g_object_class_override_property(oc, 2, "is-closed");
}
void fake_reader_init(FakeReader*) {}

// `cells` is declared before `obj`, so the reference to the reader is dropped first, while the
// list it points to still exists. The reader holds the address of this object's `cells`, so a
// Fixture must stay where it was built.
struct Fixture {
    std::vector<Cell> cells;
    Ref<GObject> obj;
    explicit Fixture(std::vector<Cell> c) : cells(std::move(c)) {
        obj = adopt(G_OBJECT(g_object_new(fake_reader_get_type(), nullptr)));
        FAKE(obj.get())->cells = &cells;
    }
    CorvaneProvidersContractsIDataReader* r() { return CORVANE_PROVIDERS_CONTRACTS_IDATA_READER(obj.get()); }
    int calls() { return FAKE(obj.get())->typed_calls; }
    Ref<CorvaneProvidersContractsValueObject> value(guint16 c, GError** e = nullptr) {
        return adopt(corvane_providers_contracts_idata_reader_get_value(r(), c, e));
    }
};

// The marker keeps a null text apart from an empty one, which the variant and JSON cells are
// expected to give.
std::string text_of(gpointer v) {
    CString s(corvane_providers_contracts_value_object_to_string(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(v)));
    return s ? s.get() : "<null>";
}

}  // namespace

TEST(DBObject, NicksAndNumbering) {
    struct { int kind; const char* nick; } cases[] = {
        {0, "unknown"}, {9, "contraint"}, {25, "partition-function"}, {26, "partition-scheme"}, {39, "table"}, {45, "view"}};
    for (auto& c : cases) {
        CString nick(corvane_providers_contracts_db_object_to_string(CorvaneProvidersContractsDBObject(c.kind)));
        EXPECT_STREQ(nick.get(), c.nick);
    }
    auto* klass = static_cast<GEnumClass*>(g_type_class_ref(CORVANE_PROVIDERS_CONTRACTS_TYPE_DB_OBJECT));
    EXPECT_STREQ(g_type_name(CORVANE_PROVIDERS_CONTRACTS_TYPE_DB_OBJECT), "CorvaneProvidersContractsDBObject");
    EXPECT_EQ(klass->n_values, 46u);
    EXPECT_STREQ(g_enum_get_value(klass, 25)->value_name, "CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PARTITION_FUNCTION");
    g_type_class_unref(klass);
}

TEST(IDataReader, NullCellsGiveValueNullWithoutReadingTheCell) {
    std::vector<Cell> cells;
    // Kinds 0 to 36 make 37 cells, none with a text. A typed getter called for one of them would
    // hand null to strcmp, so the builder has to ask is_null before it calls a getter.
    for (int k = 0; k <= 36; ++k) cells.push_back({CorvaneProvidersContractsDataType(k), nullptr});
    Fixture f(cells);
    for (guint16 c = 0; c < cells.size(); ++c) {
        auto v = f.value(c);
        ASSERT_TRUE(v);
        EXPECT_TRUE(corvane_providers_contracts_value_object_get_is_null(v.get())) << c;
    }
    EXPECT_EQ(f.calls(), 0);
}

TEST(IDataReader, BuilderChoosesGetterAndClassByKind) {
    using DT = CorvaneProvidersContractsDataType;
    Fixture f({{CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_OBJECT, "ab"},
               {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ARRAY, "{1,2}"},
               {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_POINTER, "p"},
               {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, "42"},
               {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB, "xy"},
               {DT(63), "other"},  // a number no kind has (within what the type can hold)
               {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_VARIANT, "v"},
               {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON, "{}"},
               {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESTAMP, "ignored"}});
    // Row c belongs to cell c above, so both lists keep one order. A null text is not compared, as
    // the timestamp's depends on the clock. The variant cell holds "v" and the JSON cell "{}", yet
    // both come out empty: the defaults do not see the cells' texts.
    struct { const char* type; const char* text; } expect[] = {
        {"CorvaneProvidersContractsValueBinary", "ab"},
        {"CorvaneProvidersContractsValueString", "{1,2}"},
        {"CorvaneProvidersContractsValueString", "p"},
        {"CorvaneProvidersContractsValueInt32", "42"},
        {"CorvaneProvidersContractsValueBlob", "xy"},
        {"CorvaneProvidersContractsValueString", "other"},
        {"CorvaneProvidersContractsValueNull", ""},      // the default get_variant
        {"CorvaneProvidersContractsValueJson", ""},      // the default get_json
        {"CorvaneProvidersContractsValueDateTime", nullptr},
    };
    for (guint16 c = 0; c < G_N_ELEMENTS(expect); ++c) {
        auto v = f.value(c);
        ASSERT_TRUE(v) << c;
        EXPECT_STREQ(G_OBJECT_TYPE_NAME(v.get()), expect[c].type) << c;
        if (expect[c].text) {
            EXPECT_EQ(text_of(v.get()), expect[c].text) << c;
        }
    }
    // The default get_timestamp is the present moment.
    auto ts = f.value(8);
    GDateTime* held = corvane_providers_contracts_value_date_time_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(ts.get()));
    GDateTime* now = g_date_time_new_now_local();
    // The difference is in microseconds and may have either sign; 5 seconds leave room for a slow
    // run.
    EXPECT_LT(std::llabs(g_date_time_difference(now, held)), 5 * G_TIME_SPAN_SECOND);
    g_date_time_unref(now);
}

TEST(IDataReader, GetValuesCollectsOrFailsAsAWhole) {
    Fixture empty({});
    gint32 n = -1;
    // No columns still give an array that is not null, which leaves null free to mean failure, as
    // in the last part.
    auto** none = corvane_providers_contracts_idata_reader_get_values(empty.r(), &n, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(n, 0);
    g_free(none);

    Fixture ok({{CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32, "1"}, {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, nullptr}});
    auto** values = corvane_providers_contracts_idata_reader_get_values(ok.r(), &n, nullptr);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(text_of(values[0]), "1");
    EXPECT_TRUE(corvane_providers_contracts_value_object_get_is_null(values[1]));
    // The caller owns the values and the array; g_free does not release the elements, so their
    // references go first.
    for (int i = 0; i < n; ++i) g_object_unref(values[i]);
    g_free(values);

    Fixture bad({{CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "a"}, {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "!"},
                 {CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "c"}});
    Error err;
    // Reset from the 2 of the call before, so the 0 expected below must be written by the failing
    // call.
    n = -1;
    EXPECT_EQ(corvane_providers_contracts_idata_reader_get_values(bad.r(), &n, err.out()), nullptr);
    ASSERT_TRUE(err);
    EXPECT_STREQ(err->message, "bad cell");
    EXPECT_EQ(n, 0);
    // "a" makes 1 call and "!" the second; reading "c" as well would make 3.
    EXPECT_EQ(bad.calls(), 2);  // stopped at the failing column
}
