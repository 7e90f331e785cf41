/*
 * Implements a plain data record with three numbers and seven texts, all exposed as GObject
 * properties. The texts sit in one array, and their property ids run in the same order, so a
 * single offset links a slot, its id and its GParamSpec. Property writes and the public setters
 * end in the same code, which sends a notification only when a value really changes.
 * new_with_args() is the exception: it fills a new record directly. There is no locking, so
 * threads sharing a record must arrange that themselves.
 */
#include "Interface/IntelliSense/member_detail.hpp"

#include <string>
#include "Common/private.hpp"

using MemberDetail = CorvaneInterfaceIntelliSenseMemberDetail;

namespace {
// The seven texts, in field order.
enum Text { DATABASE, SCHEMA, ENTITY, NAME, TYPE_NAME, SIGNATURE, COMMENT, N_TEXTS };
// From PROP_DATABASE on, the ids must follow the order of Text without gaps, and no other property
// may come after them, because every id from there up to N_PROPS is taken for a text.
enum { PROP_0, PROP_TARGET, PROP_CATEGORY, PROP_INDEX, PROP_DATABASE, PROP_SCHEMA, PROP_ENTITY, PROP_NAME,
       PROP_TYPE_NAME, PROP_SIGNATURE, PROP_COMMENT, N_PROPS };
// The offset between the two enums. PROP_DATABASE is 4, so NAME, which is 3, belongs to id 7,
// PROP_NAME.
constexpr guint kFirstTextProp = PROP_DATABASE;
GParamSpec* props[N_PROPS];
}  // namespace

struct _CorvaneInterfaceIntelliSenseMemberDetail {
    GObject parent_instance;
};

// The defaults here equal those given to the property specs in class_init; change both together.
struct CorvaneInterfaceIntelliSenseMemberDetailPrivate {
    gint8 target = 0;
    guint category = 0;
    gint index = 0;
    std::string text[N_TEXTS];
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceIntelliSenseMemberDetail, corvane_interface_intelli_sense_member_detail, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceIntelliSenseMemberDetail, corvane_interface_intelli_sense_member_detail)

namespace {
// The one path by which a text changes after construction, shared by set_property() and the
// generated setters.
void set_text(MemberDetail* self, Text which, const gchar* value) {
    // A missing text reads as empty, so missing and empty compare equal.
    std::string& slot = priv(self)->text[which];
    const char* v = value ? value : "";
    // Compares contents, not pointers, so setting an equal text neither reallocates nor notifies.
    if (slot == v) return;
    // May move the characters, so pointers lent earlier by the getter are no longer valid.
    slot = v;
    g_object_notify_by_pspec(G_OBJECT(self), props[kFirstTextProp + which]);
}
}  // namespace

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* p = priv(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_DETAIL(obj));
    switch (id) {
    case PROP_TARGET: g_value_set_schar(value, p->target); break;
    case PROP_CATEGORY: g_value_set_uint(value, p->category); break;
    case PROP_INDEX: g_value_set_int(value, p->index); break;
    default:
        // For example, id 9 less 4 reads text[5], the signature. The value gets its own copy of
        // the text.
        if (id >= kFirstTextProp && id < N_PROPS) g_value_set_string(value, p->text[id - kFirstTextProp].c_str());
        else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_DETAIL(obj);
    switch (id) {
    // Going through the public setters keeps their check for a change, so g_object_set() and a
    // direct call notify alike.
    case PROP_TARGET: corvane_interface_intelli_sense_member_detail_set_target(self, g_value_get_schar(value)); break;
    case PROP_CATEGORY: corvane_interface_intelli_sense_member_detail_set_category(self, g_value_get_uint(value)); break;
    case PROP_INDEX: corvane_interface_intelli_sense_member_detail_set_index(self, g_value_get_int(value)); break;
    default:
        if (id >= kFirstTextProp && id < N_PROPS) set_text(self, Text(id - kFirstTextProp), g_value_get_string(value));
        else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_DETAIL(obj)));
    G_OBJECT_CLASS(corvane_interface_intelli_sense_member_detail_parent_class)->finalize(obj);
}

static void corvane_interface_intelli_sense_member_detail_class_init(CorvaneInterfaceIntelliSenseMemberDetailClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // With explicit notify, GObject does not send a notification of its own for each
    // g_object_set(); without this flag, writing an equal value would still notify.
    const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_TARGET] = g_param_spec_char("target", "target", "target", G_MININT8, G_MAXINT8, 0, flags);
    props[PROP_CATEGORY] = g_param_spec_uint("category", "category", "category", 0, G_MAXUINT, 0, flags);
    props[PROP_INDEX] = g_param_spec_int("index", "index", "index", G_MININT, G_MAXINT, 0, flags);
    // Must stay in the order of Text: the loop pairs names[i] with property id 4 + i, and a
    // swapped pair would read and write the wrong slot.
    static const char* const names[N_TEXTS] = {"database", "schema", "entity", "name", "type-name", "signature", "comment"};
    for (guint i = 0; i < N_TEXTS; ++i)
        props[kFirstTextProp + i] = g_param_spec_string(names[i], names[i], names[i], "", flags);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_intelli_sense_member_detail_init(MemberDetail* self) {
    // Constructs the seven strings before anything can touch them; finalize() destroys them again.
    corvane::priv_construct(priv(self));
}

MemberDetail* corvane_interface_intelli_sense_member_detail_new(void) {
    return CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_DETAIL(g_object_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_MEMBER_DETAIL, nullptr));
}

// All checks come before the object is created, so a missing text returns null with nothing to
// release. They are also what allows the plain assignments below, since a std::string cannot be
// assigned from a null pointer; set_text() would have turned null into an empty text. The caller
// owns the returned reference.
MemberDetail* corvane_interface_intelli_sense_member_detail_new_with_args(
    gint8 target, guint category, gint index, const gchar* database, const gchar* schema, const gchar* entity,
    const gchar* name, const gchar* type_name, const gchar* signature, const gchar* comment) {
    g_return_val_if_fail(database != NULL, nullptr);
    g_return_val_if_fail(schema != NULL, nullptr);
    g_return_val_if_fail(entity != NULL, nullptr);
    g_return_val_if_fail(name != NULL, nullptr);
    g_return_val_if_fail(type_name != NULL, nullptr);
    g_return_val_if_fail(signature != NULL, nullptr);
    g_return_val_if_fail(comment != NULL, nullptr);
    // Fields are written directly: a fresh record has no listeners, and collectors make many of them.
    MemberDetail* self = corvane_interface_intelli_sense_member_detail_new();
    auto* p = priv(self);
    p->target = target;
    p->category = category;
    p->index = index;
    p->text[DATABASE] = database;
    p->text[SCHEMA] = schema;
    p->text[ENTITY] = entity;
    p->text[NAME] = name;
    p->text[TYPE_NAME] = type_name;
    p->text[SIGNATURE] = signature;
    p->text[COMMENT] = comment;
    return self;
}

gint8 corvane_interface_intelli_sense_member_detail_get_target(MemberDetail* self) {
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->target;
}
// Like the other two number setters, returns early on an equal value, so listeners hear only of
// real changes, and stores the value before notifying, so a listener reads the new one.
void corvane_interface_intelli_sense_member_detail_set_target(MemberDetail* self, gint8 value) {
    g_return_if_fail(self != NULL);
    if (priv(self)->target == value) return;
    priv(self)->target = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_TARGET]);
}
guint corvane_interface_intelli_sense_member_detail_get_category(MemberDetail* self) {
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->category;
}
void corvane_interface_intelli_sense_member_detail_set_category(MemberDetail* self, guint value) {
    g_return_if_fail(self != NULL);
    if (priv(self)->category == value) return;
    priv(self)->category = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_CATEGORY]);
}
gint corvane_interface_intelli_sense_member_detail_get_index(MemberDetail* self) {
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->index;
}
void corvane_interface_intelli_sense_member_detail_set_index(MemberDetail* self, gint value) {
    g_return_if_fail(self != NULL);
    if (priv(self)->index == value) return;
    priv(self)->index = value;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_INDEX]);
}

// Generates a getter and a setter per text. The getter lends the stored characters, which stay
// valid until that text changes or the record is finalized; a null record gives null, whereas an
// empty text gives "".
#define CORVANE_MEMBER_TEXT(field, WHICH)                                                                   \
    const gchar* corvane_interface_intelli_sense_member_detail_get_##field(MemberDetail* self) {           \
        g_return_val_if_fail(self != NULL, nullptr);                                                       \
        return priv(self)->text[WHICH].c_str();                                                            \
    }                                                                                                      \
    void corvane_interface_intelli_sense_member_detail_set_##field(MemberDetail* self, const gchar* value) { \
        g_return_if_fail(self != NULL);                                                                    \
        set_text(self, WHICH, value);                                                                      \
    }
CORVANE_MEMBER_TEXT(database, DATABASE)
CORVANE_MEMBER_TEXT(schema, SCHEMA)
CORVANE_MEMBER_TEXT(entity, ENTITY)
CORVANE_MEMBER_TEXT(name, NAME)
CORVANE_MEMBER_TEXT(type_name, TYPE_NAME)
CORVANE_MEMBER_TEXT(signature, SIGNATURE)
CORVANE_MEMBER_TEXT(comment, COMMENT)
#undef CORVANE_MEMBER_TEXT
