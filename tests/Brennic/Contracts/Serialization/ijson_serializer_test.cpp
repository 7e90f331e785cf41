/*
 * Exercises the JSON serializer interface through a small GObject class that implements it without
 * overriding anything, so the results come from the interface's own defaults. One helper turns an
 * object into JSON text, the other builds a fresh object and fills it from JSON text. The tests
 * compare the text or the fields, going one way or through both helpers in turn. A fresh object
 * starts with zeros and null pointers, which is how a test recognises a member that was not
 * applied.
 */
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <string>

#include "Brennic/Contracts/Serialization/ijson_serializer.hpp"
#include "Common/ref.hpp"

using namespace corvane;

// A small object with one property of each kind the serializer handles, plus an object property
// it leaves out.
typedef enum { SAMPLE_NONE, SAMPLE_ONE, SAMPLE_TWO } SampleKind;
// Registers the enum type on the first call and returns the cached id afterwards, because a type
// name can be registered only once.
static GType sample_kind_get_type() {
    static GType type = 0;
    if (!type) {
        // GObject keeps a pointer to this table instead of copying it, so it must be static. The
        // all-zero entry marks its end.
        static const GEnumValue values[] = {
            {SAMPLE_NONE, "SAMPLE_NONE", "none"}, {SAMPLE_ONE, "SAMPLE_ONE", "one"}, {SAMPLE_TWO, "SAMPLE_TWO", "two"}, {0, nullptr, nullptr}};
        type = g_enum_register_static("CorvaneTestSampleKind", values);
    }
    return type;
}

// The GObject must stay the first field, since the accessors cast between GObject* and this
// struct.
struct CorvaneTestSample {
    GObject parent;
    int kind, count;
    double left;
    gboolean flag;
    char* name;
    GObject* child;
    guint64 big;
};
struct CorvaneTestSampleClass {
    GObjectClass parent;
};
// Left empty on purpose: filling in a slot here would replace the default behaviour that the tests
// check.
static void sample_iface_init(CorvaneBrennicContractsSerializationIJsonSerializerInterface*) {}
G_DEFINE_TYPE_WITH_CODE(CorvaneTestSample, corvane_test_sample, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_CONTRACTS_SERIALIZATION_TYPE_IJSON_SERIALIZER,
                                              sample_iface_init))
enum { P0, P_KIND, P_COUNT, P_LEFT, P_FLAG, P_NAME, P_CHILD, P_BIG, P_READONLY };

static void sample_get(GObject* o, guint id, GValue* v, GParamSpec*) {
    auto* s = reinterpret_cast<CorvaneTestSample*>(o);
    switch (id) {
    case P_KIND: g_value_set_enum(v, s->kind); break;
    case P_COUNT: g_value_set_int(v, s->count); break;
    case P_LEFT: g_value_set_double(v, s->left); break;
    case P_FLAG: g_value_set_boolean(v, s->flag); break;
    case P_NAME: g_value_set_string(v, s->name); break;
    case P_CHILD: g_value_set_object(v, s->child); break;
    case P_BIG: g_value_set_uint64(v, s->big); break;
    // Has no field behind it: the value is a constant, and sample_set has no matching case.
    case P_READONLY: g_value_set_int(v, 7); break;
    }
}
static void sample_set(GObject* o, guint id, const GValue* v, GParamSpec*) {
    auto* s = reinterpret_cast<CorvaneTestSample*>(o);
    switch (id) {
    case P_KIND: s->kind = g_value_get_enum(v); break;
    case P_COUNT: s->count = g_value_get_int(v); break;
    case P_LEFT: s->left = g_value_get_double(v); break;
    case P_FLAG: s->flag = g_value_get_boolean(v); break;
    // The object owns its copy of the string. Duplicating a null string gives null, so null can be
    // stored as a value.
    case P_NAME: g_free(s->name); s->name = g_value_dup_string(v); break;
    case P_CHILD: g_set_object(&s->child, G_OBJECT(g_value_get_object(v))); break;
    case P_BIG: s->big = g_value_get_uint64(v); break;
    }
}
// Releases the owned string and the child reference, then chains up last because the parent's
// finalize must still find a valid instance.
static void sample_finalize(GObject* o) {
    auto* s = reinterpret_cast<CorvaneTestSample*>(o);
    g_free(s->name);
    g_clear_object(&s->child);
    G_OBJECT_CLASS(corvane_test_sample_parent_class)->finalize(o);
}
static void corvane_test_sample_class_init(CorvaneTestSampleClass* k) {
    auto* oc = G_OBJECT_CLASS(k);
    oc->get_property = sample_get;
    oc->set_property = sample_set;
    oc->finalize = sample_finalize;
    auto rw = G_PARAM_READWRITE;
    // The members in the expected JSON text follow the order of these ids, so adding or reordering
    // a readable and writable scalar property changes the text that
    // WritesScalarPropertiesWithEnumsAsIntegers compares in full.
    g_object_class_install_property(oc, P_KIND, g_param_spec_enum("kind", 0, 0, sample_kind_get_type(), 0, rw));
    g_object_class_install_property(oc, P_COUNT, g_param_spec_int("count", 0, 0, -100, 100, 0, rw));
    g_object_class_install_property(oc, P_LEFT, g_param_spec_double("left", 0, 0, -1e9, 1e9, 0, rw));
    g_object_class_install_property(oc, P_FLAG, g_param_spec_boolean("flag", 0, 0, FALSE, rw));
    g_object_class_install_property(oc, P_NAME, g_param_spec_string("name", 0, 0, nullptr, rw));
    g_object_class_install_property(oc, P_CHILD, g_param_spec_object("child", 0, 0, G_TYPE_OBJECT, rw));
    g_object_class_install_property(oc, P_BIG, g_param_spec_uint64("big", 0, 0, 0, G_MAXUINT64, 0, rw));
    g_object_class_install_property(oc, P_READONLY, g_param_spec_int("fixed", 0, 0, 0, 100, 7, G_PARAM_READABLE));
}
// Nothing to set: GObject hands out zeroed instances, which already match the defaults declared
// above.
static void corvane_test_sample_init(CorvaneTestSample*) {}

namespace {

CorvaneBrennicContractsSerializationIJsonSerializer* as_serializer(gpointer o) {
    return CORVANE_BRENNIC_CONTRACTS_SERIALIZATION_IJSON_SERIALIZER(o);
}

// The serializer adds only members, so the enclosing object has to be opened before the call and
// closed after it. The object is passed twice, as the implementer of the interface and as the
// source of the values.
std::string serialize(GObject* object) {
    auto builder = adopt(json_builder_new());
    json_builder_begin_object(builder.get());
    corvane_brennic_contracts_serialization_ijson_serializer_serialize(as_serializer(object), builder.get(), object);
    json_builder_end_object(builder.get());
    JsonNode* root = json_builder_get_root(builder.get());
    CString text(json_to_string(root, FALSE));
    json_node_unref(root);
    return text.get();
}

// Expects text whose root is a JSON object. The object handed to the deserializer belongs to the
// root node, so the node is released only after the call.
Ref<GObject> deserialize(const char* json) {
    auto object = adopt(G_OBJECT(g_object_new(corvane_test_sample_get_type(), nullptr)));
    Error error;
    JsonNode* root = json_from_string(json, error.out());
    EXPECT_TRUE(root) << (error ? error->message : "");
    corvane_brennic_contracts_serialization_ijson_serializer_deserialize(as_serializer(object.get()),
                                                                          json_node_get_object(root), object.get());
    json_node_unref(root);
    return object;
}

}  // namespace

TEST(IJsonSerializer, WritesScalarPropertiesWithEnumsAsIntegers) {
    auto child = adopt(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
    // The arguments are variadic, so each literal must have the property's exact type, hence the
    // 64-bit constant. 5000000000 does not fit in 32 bits and would expose truncation.
    auto object = adopt(G_OBJECT(g_object_new(corvane_test_sample_get_type(), "kind", SAMPLE_TWO, "count", -3, "left",
                                              12.5, "flag", TRUE, "name", "orders", "child", child.get(), "big",
                                              G_GUINT64_CONSTANT(5000000000), nullptr)));
    // Neither "child", though it is set, nor the read-only "fixed" appears in the text.
    EXPECT_EQ(serialize(object.get()),
              R"({"kind":2,"count":-3,"left":12.5,"flag":true,"name":"orders","big":5000000000})");
}

TEST(IJsonSerializer, ANullStringIsWrittenAsNullAndReadBack) {
    // The first nullptr is the value of "name", the second ends the argument list.
    auto object = adopt(G_OBJECT(g_object_new(corvane_test_sample_get_type(), "name", nullptr, nullptr)));
    EXPECT_NE(serialize(object.get()).find(R"("name":null)"), std::string::npos);
    auto read = deserialize(R"({"name":null})");
    EXPECT_EQ(reinterpret_cast<CorvaneTestSample*>(read.get())->name, nullptr);
}

TEST(IJsonSerializer, RoundTripRestoresEveryScalar) {
    // The name mixes a non-ASCII letter with quotes, so escaping and UTF-8 must survive both
    // directions.
    auto object = adopt(G_OBJECT(g_object_new(corvane_test_sample_get_type(), "kind", SAMPLE_ONE, "count", 42, "left",
                                              -0.25, "flag", TRUE, "name", "ä \"quoted\"", nullptr)));
    auto read = deserialize(serialize(object.get()).c_str());
    auto* s = reinterpret_cast<CorvaneTestSample*>(read.get());
    EXPECT_EQ(s->kind, SAMPLE_ONE);
    EXPECT_EQ(s->count, 42);
    EXPECT_DOUBLE_EQ(s->left, -0.25);
    EXPECT_TRUE(s->flag);
    EXPECT_STREQ(s->name, "ä \"quoted\"");
}

TEST(IJsonSerializer, MembersThatDoNotFitAreSkipped) {
    // A string for a number, a number for a string, an enum value outside the type, a number
    // outside the property's range, an integer for a double, unknown and read-only members.
    auto read = deserialize(
        R"({"count":"12","name":5,"kind":9,"left":3,"flag":1,"big":-1,"fixed":3,"other":1})");
    auto* s = reinterpret_cast<CorvaneTestSample*>(read.get());
    EXPECT_EQ(s->count, 0);
    EXPECT_EQ(s->name, nullptr);
    EXPECT_EQ(s->kind, SAMPLE_NONE);
    // The one member here that is applied: the JSON integer 3 is accepted for a double property.
    EXPECT_DOUBLE_EQ(s->left, 3);
    EXPECT_FALSE(s->flag);
    EXPECT_EQ(s->big, 0u);
    // 1000 is above the maximum of 100. Expecting 0 shows that the value is dropped, not clamped
    // to 100.
    auto over = deserialize(R"({"count":1000})");
    EXPECT_EQ(reinterpret_cast<CorvaneTestSample*>(over.get())->count, 0);
}
