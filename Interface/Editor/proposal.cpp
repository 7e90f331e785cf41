/*
 * Holds the data of one completion row as six strings in a fixed array, plus an optional source
 * object. The constructors fill the array directly; the read-only GObject properties and the C
 * getters then read the same slots. The Field enum ties it together: its order is also the order
 * of the property names and of the constructor's value list.
 */
#include "Interface/Editor/proposal.hpp"

#include <string>
#include "Common/private.hpp"
#include "Common/ref.hpp"

struct _CorvaneInterfaceEditorProposal {
    GObject parent_instance;
};

namespace {
// These values index fields, names and values alike, so a new field has to take the same position
// in all three.
enum Field { ICON, SCHEMA, NAME, TYPE_NAME, DETAIL, COMMENT, N_FIELDS };
// GObject reserves property id 0, so each id is its field index plus one: NAME is field 2 and
// property 3, and six fields make N_PROPS 7.
enum { PROP_0, N_PROPS = N_FIELDS + 1 };
GParamSpec* props[N_PROPS];
}  // namespace

struct CorvaneInterfaceEditorProposalPrivate {
    std::string fields[N_FIELDS];
    corvane::Ref<GObject> source;
};

// No interface method is set. Implementing the interface is what lets these objects be passed to
// GtkSourceView as proposals.
static void proposal_iface_init(GtkSourceCompletionProposalInterface*) {}

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceEditorProposal, corvane_interface_editor_proposal, G_TYPE_OBJECT,
                              G_ADD_PRIVATE(CorvaneInterfaceEditorProposal)
                              G_IMPLEMENT_INTERFACE(GTK_SOURCE_TYPE_COMPLETION_PROPOSAL, proposal_iface_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceEditorProposal, corvane_interface_editor_proposal)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    // Ids 1 to 6 map to slots 0 to 5; the range test keeps an unknown id from reading outside the
    // array.
    if (id >= 1 && id <= N_FIELDS) g_value_set_string(value, priv(CORVANE_INTERFACE_EDITOR_PROPOSAL(obj))->fields[id - 1].c_str());
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    // The private data holds C++ members, which GObject does not destroy by itself; the strings
    // and the source reference would leak without this call.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_EDITOR_PROPOSAL(obj)));
    G_OBJECT_CLASS(corvane_interface_editor_proposal_parent_class)->finalize(obj);
}

static void corvane_interface_editor_proposal_class_init(CorvaneInterfaceEditorProposalClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->finalize = finalize;
    // With static strings GObject keeps the name pointers instead of copying them. That works
    // because they point to literals, which outlive the local names array.
    const auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    const char* names[N_FIELDS] = {"icon", "schema", "name", "type-name", "detail", "comment"};
    for (int i = 0; i < N_FIELDS; ++i) props[i + 1] = g_param_spec_string(names[i], nullptr, nullptr, "", ro);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_editor_proposal_init(CorvaneInterfaceEditorProposal* self) {
    corvane::priv_construct(priv(self));
}

CorvaneInterfaceEditorProposal* corvane_interface_editor_proposal_new_with_detail(const gchar* icon, const gchar* schema,
                                                                                  const gchar* name, const gchar* type,
                                                                                  const gchar* detail,
                                                                                  const gchar* comment) {
    // The properties are not writable, so the values cannot be passed to g_object_new and go into
    // the slots after creation.
    auto* self = CORVANE_INTERFACE_EDITOR_PROPOSAL(g_object_new(CORVANE_INTERFACE_EDITOR_TYPE_PROPOSAL, nullptr));
    const gchar* values[N_FIELDS] = {icon, schema, name, type, detail, comment};
    // A NULL argument becomes "", since a std::string must not be assigned from a null pointer.
    for (int i = 0; i < N_FIELDS; ++i) priv(self)->fields[i] = values[i] ? values[i] : "";
    return self;
}

CorvaneInterfaceEditorProposal* corvane_interface_editor_proposal_new(const gchar* icon, const gchar* schema,
                                                                      const gchar* name, const gchar* type) {
    return corvane_interface_editor_proposal_new_with_detail(icon, schema, name, type, "", "");
}

// The returned pointer belongs to the proposal and is valid only as long as the proposal lives; a
// caller that needs the text longer must copy it.
#define PROPOSAL_GETTER(field, index)                                                                  \
    const gchar* corvane_interface_editor_proposal_get_##field(CorvaneInterfaceEditorProposal* self) { \
        g_return_val_if_fail(self != NULL, nullptr);                                                  \
        return priv(self)->fields[index].c_str();                                                     \
    }
PROPOSAL_GETTER(icon, ICON)
PROPOSAL_GETTER(schema, SCHEMA)
PROPOSAL_GETTER(name, NAME)
PROPOSAL_GETTER(type_name, TYPE_NAME)
PROPOSAL_GETTER(detail, DETAIL)
PROPOSAL_GETTER(comment, COMMENT)
#undef PROPOSAL_GETTER

void corvane_interface_editor_proposal_set_source(CorvaneInterfaceEditorProposal* self, GObject* source) {
    g_return_if_fail(self != NULL);
    priv(self)->source = corvane::retain(source);
}

GObject* corvane_interface_editor_proposal_get_source(CorvaneInterfaceEditorProposal* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // Lent without a new reference, so a caller that outlives the proposal must take its own.
    return priv(self)->source.get();
}
