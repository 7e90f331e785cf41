/*
 * Implements a GObject that carries five text properties and one list of boxed text ranges. The
 * texts sit in a single array, and the property ids run in the same order, so the typed accessors
 * and the generic property functions reach a text by index. Both ways of writing, g_object_set and
 * the typed setters, end in set_text, which notifies only when the value really changes. The
 * private C++ struct is built in the instance init and torn down in finalize, so it is usable for
 * the object's whole life.
 */
#include "Interface/IntelliSense/code_unit.hpp"

#include <gee.h>
#include <string>
#include "Common/private.hpp"

using CodeUnit = CorvaneInterfaceIntelliSenseCodeUnit;

namespace {
// The order is shared by three places: this enum, the text property ids below and the initialisers
// of the private text array. A new text has to go into all of them at the same position.
enum Text { TRIGGER, DATABASE, CATEGORY, DESCRIPTION, TEXT, N_TEXTS };
enum { PROP_0, PROP_TRIGGER, PROP_DATABASE, PROP_CATEGORY, PROP_DESCRIPTION, PROP_TEXT, PROP_PLACEHOLDERS, N_PROPS };
// Turns a property id into a Text index and back. For example PROP_CATEGORY is 3, and 3 - 1 gives
// 2, which is CATEGORY.
constexpr guint kFirstTextProp = PROP_TRIGGER;
GParamSpec* props[N_PROPS];
}  // namespace

struct _CorvaneInterfaceIntelliSenseCodeUnit {
    GObject parent_instance;
};

struct CorvaneInterfaceIntelliSenseCodeUnitPrivate {
    // Listed in Text order, so index 1 is the database and index 2 the category. The defaults of
    // the param specs in class_init repeat these values and must change with them.
    std::string text[N_TEXTS] = {"", "SQL", "DQL", "", ""};
    GeeArrayList* placeholders = nullptr;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceIntelliSenseCodeUnit, corvane_interface_intelli_sense_code_unit, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceIntelliSenseCodeUnit, corvane_interface_intelli_sense_code_unit)

namespace {
// NULL is stored as an empty string, so the getters return a valid string for a valid object. An
// equal value returns early without a notification.
void set_text(CodeUnit* self, Text which, const gchar* value) {
    std::string& slot = priv(self)->text[which];
    const char* v = value ? value : "";
    if (slot == v) return;
    // The slot is written before the notification, so a handler that reads the property sees the
    // new text.
    slot = v;
    g_object_notify_by_pspec(G_OBJECT(self), props[kFirstTextProp + which]);
}
}  // namespace

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* p = priv(CORVANE_INTERFACE_INTELLI_SENSE_CODE_UNIT(obj));
    if (id == PROP_PLACEHOLDERS) g_value_set_object(value, p->placeholders);
    else if (id >= kFirstTextProp && id < kFirstTextProp + N_TEXTS) g_value_set_string(value, p->text[id - kFirstTextProp].c_str());
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

// The placeholders property has no branch here because it is installed as readable only. Callers
// change the list itself instead of replacing it.
static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_INTELLI_SENSE_CODE_UNIT(obj);
    if (id >= kFirstTextProp && id < kFirstTextProp + N_TEXTS) set_text(self, Text(id - kFirstTextProp), g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_INTELLI_SENSE_CODE_UNIT(obj));
    // The list is held by a raw pointer, which no destructor would release, so its reference is
    // dropped before the private struct goes away.
    g_clear_object(&p->placeholders);
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_interface_intelli_sense_code_unit_parent_class)->finalize(obj);
}

static void corvane_interface_intelli_sense_code_unit_class_init(CorvaneInterfaceIntelliSenseCodeUnitClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // With explicit notify, g_object_set emits nothing by itself and set_text alone decides.
    // Without the flag, setting an unchanged text would still notify.
    const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_TRIGGER] = g_param_spec_string("trigger", "trigger", "trigger", "", flags);
    props[PROP_DATABASE] = g_param_spec_string("database", "database", "database", "SQL", flags);
    props[PROP_CATEGORY] = g_param_spec_string("category", "category", "category", "DQL", flags);
    props[PROP_DESCRIPTION] = g_param_spec_string("description", "description", "description", "", flags);
    props[PROP_TEXT] = g_param_spec_string("text", "text", "text", "", flags);
    props[PROP_PLACEHOLDERS] = g_param_spec_object("placeholders", "placeholders", "placeholders", GEE_TYPE_ARRAY_LIST,
                                                   GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_intelli_sense_code_unit_init(CodeUnit* self) {
    // The std::string members need their constructors run before use, so this comes before
    // anything else touches the private struct.
    auto* p = corvane::priv_construct(priv(self));
    // The copy and free functions make the list own its elements: adding stores a copy, and
    // removing frees it. The last three arguments give no equality function, so Gee picks its
    // default for the type.
    p->placeholders = gee_array_list_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_CODE_UNIT_TEXT_UNIT,
                                         GBoxedCopyFunc(corvane_interface_intelli_sense_code_unit_text_unit_dup),
                                         GDestroyNotify(corvane_interface_intelli_sense_code_unit_text_unit_free),
                                         nullptr, nullptr, nullptr);
}

CodeUnit* corvane_interface_intelli_sense_code_unit_new(void) {
    return CORVANE_INTERFACE_INTELLI_SENSE_CODE_UNIT(g_object_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_CODE_UNIT, nullptr));
}

GeeArrayList* corvane_interface_intelli_sense_code_unit_get_placeholders(CodeUnit* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // The list is lent without a new reference, so a caller that wants to outlive the object has
    // to take its own.
    return priv(self)->placeholders;
}

// Generates a getter and a setter for one text. The getter's pointer leads into the stored
// std::string, so it holds only until that text changes or the object is finalized.
#define CORVANE_CODE_UNIT_TEXT(field, WHICH)                                                               \
    const gchar* corvane_interface_intelli_sense_code_unit_get_##field(CodeUnit* self) {                  \
        g_return_val_if_fail(self != NULL, nullptr);                                                      \
        return priv(self)->text[WHICH].c_str();                                                           \
    }                                                                                                     \
    void corvane_interface_intelli_sense_code_unit_set_##field(CodeUnit* self, const gchar* value) {       \
        g_return_if_fail(self != NULL);                                                                   \
        set_text(self, WHICH, value);                                                                     \
    }
CORVANE_CODE_UNIT_TEXT(trigger, TRIGGER)
CORVANE_CODE_UNIT_TEXT(database, DATABASE)
CORVANE_CODE_UNIT_TEXT(category, CATEGORY)
CORVANE_CODE_UNIT_TEXT(description, DESCRIPTION)
CORVANE_CODE_UNIT_TEXT(text, TEXT)
#undef CORVANE_CODE_UNIT_TEXT
