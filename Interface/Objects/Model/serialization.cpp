#include "Interface/Objects/Model/serialization.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glib/gi18n-lib.h>

#include "Brennic/Contracts/Serialization/ijson_serializer.hpp"
#include "Brennic/Helpers/json_document.hpp"
#include "Brennic/Helpers/json_text.hpp"
#include "Brennic/Helpers/populated_memory.hpp"
#include "Brennic/Meta/meta_json.hpp"
#include "Common/ref.hpp"
#include "Interface/Objects/Model/Nodes/image.hpp"
#include "Providers/Contracts/profile_file.hpp"

using corvane::CString;
using corvane::Ref;
using corvane::brennic::JsonDocument;
using Node = CorvaneInterfaceModelNode;
namespace model = corvane::model;

struct _CorvaneInterfaceModelSerialization {
    GObject parent_instance;
};
G_DEFINE_FINAL_TYPE(CorvaneInterfaceModelSerialization, corvane_interface_model_serialization, G_TYPE_OBJECT)
static void corvane_interface_model_serialization_class_init(CorvaneInterfaceModelSerializationClass*) {}
static void corvane_interface_model_serialization_init(CorvaneInterfaceModelSerialization*) {}

namespace {

// The largest model document read (a model of thousands of tables is a few tens of megabytes).
constexpr gsize kDocumentMax = gsize(1) << 30;

// The program's version as four dot-separated numbers.
std::string version_text() {
    std::string v = CORVANE_VERSION;
    int dots = 0;
    for (char c : v) dots += c == '.';
    for (; dots < 3; dots++) v += ".0";
    return v;
}

void add(GeeArrayList* list, gpointer item) { gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), item); }

// Nodes being read into a list: made by kind, initialised on the canvas, loaded, then moved as a
// group (see load_from_text).
struct Reading {
    CorvaneInterfaceModelCanvas* canvas;
    GeeArrayList* into;
    std::vector<Node*> read;
    double min_left = std::numeric_limits<double>::infinity(), min_top = std::numeric_limits<double>::infinity();

    // Makes the node of `kind`, initialises it and has `load` load it.
    template <typename Load>
    void take(gint64 kind, const Load& load) {
        if (kind < G_MININT || kind > G_MAXINT) kind = 0;
        auto node = corvane::adopt(corvane_interface_model_node_factory_model(CorvaneInterfaceModelNodeKind(kind)));
        corvane_interface_model_node_initialize(node.get(), canvas, -1, -1);
        load(node.get());
        add(into, node.get());
        read.push_back(node.get());
        min_left = std::min(min_left, corvane_interface_model_node_get_left(node.get()));
        min_top = std::min(min_top, corvane_interface_model_node_get_top(node.get()));
    }

    void finish(double x, double y) {
        if (read.empty()) return;
        const double dx = x != 0 ? x - min_left : 0, dy = y != 0 ? y - min_top : 0;
        if (dx == 0 && dy == 0) return;
        // A move of the whole node: a line takes its points along with its start.
        for (Node* node : read) corvane_interface_model_node_move(node, 0, 0, dx, dy, TRUE);
    }
};

// Reads the nodes of every array member of `root` into `into`, then moves the group.
void read_nodes(CorvaneInterfaceModelCanvas* canvas, JsonObject* root, double x, double y, GeeArrayList* into) {
    Reading reading{canvas, into};
    GList* members = json_object_get_members(root);
    for (GList* m = members; m; m = m->next) {
        JsonNode* member = json_object_get_member(root, static_cast<const char*>(m->data));
        if (!member || !JSON_NODE_HOLDS_ARRAY(member)) continue;
        JsonArray* array = json_node_get_array(member);
        for (guint i = 0; i < json_array_get_length(array); i++) {
            JsonNode* element = json_array_get_element(array, i);
            if (!JSON_NODE_HOLDS_OBJECT(element)) continue;
            JsonObject* object = json_node_get_object(element);
            gint64 kind = 0;
            if (JsonNode* k = json_object_get_member(object, "kind");
                k && JSON_NODE_HOLDS_VALUE(k) && json_node_get_value_type(k) == G_TYPE_INT64)
                kind = json_node_get_int(k);
            reading.take(kind, [&](Node* node) { corvane_interface_model_node_load(node, object); });
        }
    }
    g_list_free(members);
    reading.finish(x, y);
}

// What of a document does not read as this program writes it: each node's "kind", the members
// that hold its properties, its style and, for a table or a view, its definition. A node read
// past such a member would open changed (a position of 0, a plain box in place of a table) and be
// saved so, its unread content written back as empty: such a document is refused with the list.
class DocumentCheck {
public:
    explicit DocumentCheck(const JsonDocument& doc) : doc_(doc) {}

    void element(const JsonDocument::Value& element, size_t position) {
        const auto* kind = head(element, position);
        if (!kind) return;
        members(element, *kind);
        tail(element, *kind);
    }

    // The node at `position` checked as element() checks it, and read while the document has no
    // problem and its own check lets it: `read(kind, unreadable)` reads it under a watch of its
    // stored members, filling `unreadable` and saying whether the watch saw them read (else they
    // are checked apart, as element() does). The problems are listed as element() lists them.
    template <typename Read>
    void read_element(const JsonDocument::Value& element, size_t position, const Read& read) {
        if (!problems_.empty()) return this->element(element, position);
        const auto* kind = head(element, position);
        if (!kind) return;
        tail(element, *kind);
        if (!problems_.empty()) {
            // The stored members come first in the list.
            std::vector<std::string> later;
            later.swap(problems_);
            members(element, *kind);
            for (auto& line : later) problems_.push_back(std::move(line));
            return;
        }
        std::vector<GParamSpec*> unreadable;
        if (!read(*kind, unreadable)) return members(element, *kind);
        for (GParamSpec* spec : unreadable) say_unreadable(spec);
    }

    bool clean() const { return problems_.empty(); }

    bool failed(GError** error) const { return refuse_document(problems_, error); }

    // A line of the list: the node by its place in the document and its name.
    static std::string problem(size_t position, const std::string& name, const char* what) {
        CString line(name.empty() ? g_strdup_printf(_("Node %u: %s."), guint(position + 1), what)
                                  : g_strdup_printf(_("Node %u (%s): %s."), guint(position + 1), name.c_str(), what));
        return line.get();
    }

    // The refusal of a document with what does not read in it, the first dozen listed; false
    // when there is nothing in the list.
    static bool refuse_document(const std::vector<std::string>& problems, GError** error) {
        if (problems.empty()) return false;
        std::string list;
        constexpr size_t kShown = 12;
        for (size_t i = 0; i < problems.size() && i < kShown; i++) list += "\n" + problems[i];
        if (problems.size() > kShown) {
            CString more(g_strdup_printf(_("…and %u more."), guint(problems.size() - kShown)));
            list += "\n";
            list += more.get();
        }
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED,
                    _("Its content does not read as saved, so it was not opened (nothing of it is changed):%s"),
                    list.c_str());
        return true;
    }

private:
    // The node's name and kind: its kind, or NULL once its problem is said.
    const JsonDocument::Value* head(const JsonDocument::Value& element, size_t position) {
        position_ = position;
        name_.clear();
        if (element.kind != JsonDocument::Kind::Object) return say(_("it is not an object")), nullptr;
        if (const auto* name = doc_.member(element, "name"); name && name->kind == JsonDocument::Kind::String)
            name_ = name->string;
        const auto* kind = doc_.member(element, "kind");
        if (!kind) return say(_("it says not what it is (no \"kind\")")), nullptr;
        if (kind->kind != JsonDocument::Kind::Integer || kind->integer < CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE ||
            kind->integer > CORVANE_INTERFACE_MODEL_NODE_KIND_BUBBLE)
            return say(_("its \"kind\" is no kind of node")), nullptr;
        return kind;
    }

    // The members that hold the node's stored properties, as a node of its kind reads them.
    void members(const JsonDocument::Value& element, const JsonDocument::Value& kind) {
        Node* node = prototype(CorvaneInterfaceModelNodeKind(kind.integer));
        for (GParamSpec* spec : corvane::brennic::unreadable_members(doc_, element, G_OBJECT(node))) say_unreadable(spec);
    }

    void say_unreadable(GParamSpec* spec) {
        CString text(g_strdup_printf(_("\"%s\" is not %s"), spec->name, expected(spec->value_type)));
        say(text.get());
    }

    // Its style, its definition (of a table or a view) and its members held as text.
    void tail(const JsonDocument::Value& element, const JsonDocument::Value& kind) {
        if (const auto* style = doc_.member(element, "style")) check_style(*style);
        const char* meta = kind.integer == CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE ? "table"
                           : kind.integer == CORVANE_INTERFACE_MODEL_NODE_KIND_VIEW ? "view"
                                                                                     : nullptr;
        if (meta) {
            // A definition written as null (a table that had none) reads as it was written.
            const auto* definition = doc_.member(element, meta);
            if (!definition || (definition->kind != JsonDocument::Kind::Object && definition->kind != JsonDocument::Kind::Null)) {
                CString text(g_strdup_printf(_("its definition (\"%s\") is missing"), meta));
                say(text.get());
            }
        }
        for (const char* text_member : {"points", "picture"})
            if (const auto* m = doc_.member(element, text_member); m && m->kind != JsonDocument::Kind::String) {
                CString text(g_strdup_printf(_("\"%s\" is not %s"), text_member, _("text")));
                say(text.get());
            }
    }

    static const char* expected(GType type) {
        switch (G_TYPE_FUNDAMENTAL(type)) {
        case G_TYPE_STRING: return _("text");
        case G_TYPE_BOOLEAN: return _("true or false");
        case G_TYPE_FLOAT:
        case G_TYPE_DOUBLE: return _("a number");
        default: return _("a whole number in its range");
        }
    }

    void check_style(const JsonDocument::Value& style) {
        if (style.kind != JsonDocument::Kind::Object) return say(_("its style is not an object"));
        for (const char* member : {"padding", "opacity", "line_width", "font_size"})
            if (const auto* m = doc_.member(style, member);
                m && m->kind != JsonDocument::Kind::Integer && m->kind != JsonDocument::Kind::Real) {
                CString text(g_strdup_printf(_("its style's \"%s\" is not %s"), member, _("a number")));
                say(text.get());
            }
        for (const char* member : {"font_name", "line_dash", "fill_color", "line_color", "font_color"}) {
            const auto* m = doc_.member(style, member);
            if (!m) continue;
            bool fits = m->kind == JsonDocument::Kind::String;
            if (fits && g_str_has_suffix(member, "_color")) fits = color_reads(m->string);
            if (!fits) {
                CString text(g_strdup_printf(_("its style's \"%s\" cannot be read"), member));
                say(text.get());
            }
        }
    }

    // Whether the colour of a style's member reads (its first seven bytes, "#rrggbb"). A model's
    // nodes share a few colours: those that read are kept, not parsed again for every node.
    bool color_reads(const char* text) {
        const std::string color(text, std::min<size_t>(std::strlen(text), 7));
        if (std::find(colors_.begin(), colors_.end(), color) != colors_.end()) return true;
        GdkRGBA rgba;
        if (!gdk_rgba_parse(&rgba, color.c_str())) return false;
        if (colors_.size() < 32) colors_.push_back(color);
        return true;
    }

    void say(const char* what) { problems_.push_back(problem(position_, name_, what)); }

    // One node of each kind, as the factory makes it, to learn what its members hold.
    Node* prototype(CorvaneInterfaceModelNodeKind kind) {
        auto& node = prototypes_[kind];
        if (!node) node = corvane::adopt(corvane_interface_model_node_factory_model(kind));
        return node.get();
    }

    const JsonDocument& doc_;
    size_t position_ = 0;
    std::string name_;
    std::vector<std::string> problems_;
    std::vector<std::string> colors_;  // colours that read
    std::map<int, Ref<Node>> prototypes_;
};

// The pictures of the images read into `into` past its first `before` nodes (in the order of the
// document, every node of it an object once it passed its check): a picture that is no picture
// refuses the document, its nodes taken out of `into` again.
bool refuse_pictures(GeeArrayList* into, int before, GError** error) {
    std::vector<std::string> problems;
    for (int i = before; i < model::node_count(into); i++) {
        Node* node = model::node_at(into, i);
        if (!CORVANE_INTERFACE_MODEL_IS_IMAGE(node)) continue;
        const char* failure = corvane::model::image_picture_failure(CORVANE_INTERFACE_MODEL_IMAGE(node));
        if (!failure) continue;
        CString what(g_strdup_printf(_("its picture (\"picture\") cannot be read: %s"), failure));
        problems.push_back(DocumentCheck::problem(size_t(i - before), corvane::str_or(corvane_interface_model_node_get_name(node)),
                                                  what.get()));
    }
    if (!DocumentCheck::refuse_document(problems, error)) return false;
    for (int i = model::node_count(into) - 1; i >= before; i--)
        g_object_unref(gee_abstract_list_remove_at(GEE_ABSTRACT_LIST(into), i));
    return true;
}

// The check of every node of every array member of the document's root (the members read as
// nodes); false with the list when something does not read.
bool check_document(const JsonDocument& doc, GError** error) {
    DocumentCheck check(doc);
    size_t position = 0;
    const JsonDocument::Value& root = doc.root();
    for (const auto* member = doc.begin(root); member != doc.end(root); member++) {
        if (member->kind != JsonDocument::Kind::Array) continue;
        for (const auto* element = doc.begin(*member); element != doc.end(*member); element++, position++)
            check.element(*element, position);
    }
    return !check.failed(error);
}

// The metas of the document being read: while a node loads, its "table" or "view" object is a
// placeholder node that read_meta replaces by the meta read straight from the document.
struct MetasRead {
    const JsonDocument* document;
    std::vector<std::pair<JsonNode*, const JsonDocument::Value*>> metas;
};
thread_local MetasRead* metas_read = nullptr;

// A node's object as json-glib would have parsed it, the metas left as placeholders.
JsonObject* node_object(const JsonDocument& doc, const JsonDocument::Value& element, MetasRead& later) {
    JsonObject* object = json_object_new();
    for (const auto* m = doc.begin(element); m != doc.end(element); m++) {
        JsonNode* value = nullptr;
        if (m->kind == JsonDocument::Kind::Object && (std::strcmp(m->key, "table") == 0 || std::strcmp(m->key, "view") == 0)) {
            value = json_node_new(JSON_NODE_NULL);
            later.metas.emplace_back(value, m);
        } else {
            value = doc.to_node(*m);
        }
        json_object_set_member(object, m->key, value);
    }
    return object;
}

// The same as read_nodes, from a document read by JsonDocument, checked by `check` as it is read:
// once something does not read, the nodes read are taken out of `into` again and the rest is
// only checked. False when the check failed.
bool read_nodes(CorvaneInterfaceModelCanvas* canvas, const JsonDocument& doc, double x, double y, GeeArrayList* into,
                DocumentCheck& check) {
    const int before = model::node_count(into);
    Reading reading{canvas, into};
    MetasRead later{&doc, {}};
    MetasRead* outer = std::exchange(metas_read, &later);
    const JsonDocument::Value& root = doc.root();
    size_t position = 0;
    for (const auto* member = doc.begin(root); member != doc.end(root); member++) {
        if (member->kind != JsonDocument::Kind::Array) continue;
        for (const auto* element = doc.begin(*member); element != doc.end(*member); element++, position++) {
            check.read_element(*element, position, [&](const JsonDocument::Value& kind, std::vector<GParamSpec*>& unreadable) {
                bool seen = false;
                reading.take(kind.integer, [&](Node* node) {
                    corvane::brennic::UnreadableWatch watch(G_OBJECT(node));
                    // Straight from the document, unless the node's class reads only json-glib trees.
                    if (!model::load_document(node, doc, *element)) {
                        later.metas.clear();
                        JsonObject* object = node_object(doc, *element, later);
                        corvane_interface_model_node_load(node, object);
                        json_object_unref(object);
                    }
                    seen = watch.seen();
                    unreadable = watch.members();
                });
                return seen;
            });
        }
    }
    later.metas.clear();
    metas_read = outer;
    if (!check.clean()) {
        for (int i = model::node_count(into) - 1; i >= before; i--)
            g_object_unref(gee_abstract_list_remove_at(GEE_ABSTRACT_LIST(into), i));
        return false;
    }
    reading.finish(x, y);
    return true;
}

// The parsed document's root object (a new reference of the parser's root), or NULL with the error.
JsonObject* root_object(JsonParser* parser, GError** error) {
    JsonNode* root = json_parser_get_root(parser);
    if (!root || !JSON_NODE_HOLDS_OBJECT(root)) {
        g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "Load and get root object failed.");
        return nullptr;
    }
    return json_node_get_object(root);
}

void append_all(GeeArrayList* from, GeeArrayList* to) {
    for (int i = 0; i < model::node_count(from); i++) add(to, model::node_at(from, i));
}

// The document of `nodes` as the json-glib generator lays it out (pretty, `indent` spaces), written
// straight as text: no node becomes a JsonNode tree.
std::string document_text(GeeArrayList* nodes, guint indent) {
    corvane::brennic::JsonText out(indent, ' ');
    // Room for a document as large as the last one: growing a text of megabytes copies it over.
    static std::atomic<size_t> last_size{0};
    out.reserve(last_size.load() + last_size.load() / 8);
    corvane::brennic::JsonTextSink sink(out);
    out.begin_object();
    out.member("version");
    out.string(version_text().c_str());
    out.member("nodes");
    out.begin_array();
    for (int i = 0; i < model::node_count(nodes); i++) model::write_node(model::node_at(nodes, i), sink);
    out.end_array();
    out.end_object();
    last_size = out.text().size();
    return out.take();
}

// The error of text nested deeper than JsonDocument reads: json-glib would recurse through it
// until the stack runs out.
void set_too_deep(GError** error) {
    g_set_error(error, JSON_PARSER_ERROR, JSON_PARSER_ERROR_PARSE,
                "Parse error: arrays and objects nest more than %d deep", JsonDocument::kMaxDepth);
}

// json-glib's reading of `text` (`length` bytes) into `parser`, unless the text is refused by the
// check every outside JSON text passes (not UTF-8, or nested deeper than JsonDocument reads).
// json-glib's messages name `filename` when one is given.
bool json_glib_load(const char* text, size_t length, JsonParser* parser, const char* filename, GError** error) {
    if (!corvane::dravon::check_json_text(std::string_view(text, length), _("The model document"), JsonDocument::kMaxDepth,
                                          error))
        return false;
    GError* failure = nullptr;
    if (json_parser_load_from_data(parser, text, gssize(length), &failure)) return true;
    // "<data>:line:column: ..." as json-glib words it; a file's name in place of "<data>".
    constexpr std::string_view kData = "<data>";
    if (filename && failure && std::string_view(failure->message).substr(0, kData.size()) == kData) {
        corvane::CString display(g_filename_display_name(filename));
        gchar* message = g_strconcat(display.get(), failure->message + kData.size(), nullptr);
        g_free(failure->message);
        failure->message = message;
    }
    g_propagate_error(error, failure);
    return false;
}

// Reads the nodes of the document `text` (`length` bytes, then a NUL; changed by the reading) into
// `into`. Plain JSON is read by JsonDocument; other text by json-glib (`fallback` fills the
// parser from the original text), as before. False with the error, reading nothing, for text that
// is no document.
// A model file's document lists its nodes under "nodes": a document without that list, or whose
// list holds no node object at all, is no model (it would open as an empty one, silently).
bool refuse_shape(bool has_list, guint listed, int read, GError** error) {
    if (has_list && (listed == 0 || read > 0)) return false;
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_FAILED,
                        has_list ? _("The model document lists no node that can be read.")
                                 : _("The document is no model: it has no list of nodes."));
    return true;
}

bool read_text(CorvaneInterfaceModelCanvas* canvas, char* text, size_t length, double x, double y, GeeArrayList* into,
               GError** error, const std::function<gboolean(JsonParser*, GError**)>& fallback, bool whole_model = false) {
    JsonDocument doc;
    const JsonDocument::Result result = doc.parse(text, length);
    const int before = model::node_count(into);
    if (result == JsonDocument::Result::Ok) {
        DocumentCheck check(doc);
        if (!read_nodes(canvas, doc, x, y, into, check)) return check.failed(error), false;
        if (refuse_pictures(into, before, error)) return false;
        if (whole_model) {
            const JsonDocument::Value* list = doc.member(doc.root(), "nodes");
            const bool has_list = list && list->kind == JsonDocument::Kind::Array;
            if (refuse_shape(has_list, has_list ? list->count : 0, model::node_count(into) - before, error)) return false;
        }
        return true;
    }
    if (result == JsonDocument::Result::TooDeep) {
        set_too_deep(error);
        return false;
    }
    auto parser = corvane::adopt(json_parser_new());
    if (!fallback(parser.get(), error)) return false;
    JsonObject* root = root_object(parser.get(), error);
    if (!root) return false;
    {
        // The same check, over the document as json-glib read it, written out as plain JSON.
        JsonNode* node = json_parser_get_root(parser.get());
        CString plain(json_to_string(node, FALSE));
        JsonDocument again;
        if (again.parse(plain.get(), std::strlen(plain.get())) == JsonDocument::Result::Ok && !check_document(again, error))
            return false;
    }
    read_nodes(canvas, root, x, y, into);
    if (refuse_pictures(into, before, error)) return false;
    if (whole_model) {
        JsonNode* list = json_object_get_member(root, "nodes");
        const bool has_list = list && JSON_NODE_HOLDS_ARRAY(list);
        if (refuse_shape(has_list, has_list ? json_array_get_length(json_node_get_array(list)) : 0,
                         model::node_count(into) - before, error))
            return false;
    }
    return true;
}

bool write_document(GeeArrayList* nodes, const char* filename, GError** error) {
    const std::string text = document_text(nodes, 4);
    return corvane::dravon::replace_file(filename, text, error);
}

}  // namespace

GeeArrayList* corvane::model::new_node_list() {
    return gee_array_list_new(CORVANE_INTERFACE_MODEL_TYPE_NODE, g_object_ref, g_object_unref, nullptr, nullptr,
                              nullptr);
}

GObject* corvane::model::read_meta(JsonNode* member, GType type) {
    if (metas_read)
        for (const auto& [placeholder, value] : metas_read->metas)
            if (placeholder == member) return corvane::brennic::meta::read_json(type, *metas_read->document, *value);
    return member && JSON_NODE_HOLDS_OBJECT(member) ? json_gobject_deserialize(type, member) : nullptr;
}

bool corvane::model::read_document(CorvaneInterfaceModelCanvas* canvas, const char* filename, GeeArrayList* into,
                                   GError** error) {
    // Read into memory made for it at once, without the indentation of its lines; what cannot be
    // read so is read again by the bounded reader, which says why (and never waits on a FIFO or
    // reads a device without end). Text that JsonDocument leaves to json-glib is read again from
    // the file, as it stands.
    corvane::brennic::PopulatedMemory memory;
    gchar* contents = nullptr;
    size_t length = 0;
    std::string held;
    if (corvane::brennic::read_whole_file(filename, memory, length, true)) {
        contents = memory.data();
    } else {
        if (!corvane::dravon::read_bounded(filename, kDocumentMax, held, error)) return false;
        contents = held.data();
        length = held.size();
    }
    auto fresh = corvane::adopt(new_node_list());
    // json-glib reads what JsonDocument leaves to it from the file as it stands (the reading above
    // dropped the indentation), and its messages name the file.
    const auto fallback = [&](JsonParser* parser, GError** e) -> gboolean {
        std::string again;
        if (!corvane::dravon::read_bounded(filename, kDocumentMax, again, e)) return FALSE;
        return json_glib_load(again.data(), again.size(), parser, filename, e);
    };
    if (!read_text(canvas, contents, length, 0, 0, fresh.get(), error, fallback, true)) return false;
    append_all(fresh.get(), into);
    return true;
}

JsonBuilder* corvane_interface_model_serialization_build_json_object(GeeArrayList* nodes) {
    g_return_val_if_fail(GEE_IS_ARRAY_LIST(nodes), nullptr);
    JsonBuilder* builder = json_builder_new();
    json_builder_begin_object(builder);
    json_builder_set_member_name(builder, "version");
    json_builder_add_string_value(builder, version_text().c_str());
    json_builder_set_member_name(builder, "nodes");
    json_builder_begin_array(builder);
    for (int i = 0; i < model::node_count(nodes); i++) corvane_interface_model_node_save(model::node_at(nodes, i), builder);
    json_builder_end_array(builder);
    json_builder_end_object(builder);
    return builder;
}

gboolean corvane_interface_model_serialization_save(CorvaneInterfaceModelDiagram* diagram, const gchar* filename,
                                                    GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_DIAGRAM(diagram), FALSE);
    g_return_val_if_fail(filename != NULL, FALSE);
    return write_document(corvane_interface_model_diagram_get_nodes(diagram), filename, error);
}

gchar* corvane_interface_model_serialization_save_as_text(GeeArrayList* nodes) {
    g_return_val_if_fail(GEE_IS_ARRAY_LIST(nodes), nullptr);
    const std::string text = document_text(nodes, 2);
    return g_strndup(text.data(), text.size());
}

gboolean corvane_interface_model_serialization_load(CorvaneInterfaceModelDiagram* diagram, const gchar* filename,
                                                    GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_DIAGRAM(diagram), FALSE);
    g_return_val_if_fail(filename != NULL, FALSE);
    return model::read_document(corvane_interface_model_diagram_get_canvas(diagram), filename,
                                corvane_interface_model_diagram_get_nodes(diagram), error);
}

gboolean corvane_interface_model_serialization_load_from_text(CorvaneInterfaceModelDiagram* diagram, const gchar* text,
                                                              gdouble x, gdouble y, GError** error) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_DIAGRAM(diagram), FALSE);
    g_return_val_if_fail(text != NULL, FALSE);
    const size_t length = std::strlen(text);
    std::string copy(text, length);
    return read_text(corvane_interface_model_diagram_get_canvas(diagram), copy.data(), length, x, y,
                     corvane_interface_model_diagram_get_nodes(diagram), error, [&](JsonParser* parser, GError** e) {
                         return json_glib_load(text, length, parser, nullptr, e);
                     });
}

void corvane_interface_model_serialization_load_json_nodes(CorvaneInterfaceModelDiagram* diagram, JsonObject* root,
                                                           gdouble x, gdouble y) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_DIAGRAM(diagram));
    g_return_if_fail(root != NULL);
    read_nodes(corvane_interface_model_diagram_get_canvas(diagram), root, x, y,
               corvane_interface_model_diagram_get_nodes(diagram));
}
