#include "Interface/Editor/code_utils.hpp"

#include "Common/fundamental.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace {

void code_utils_finalize(CorvaneInterfaceEditorCodeUtils* self) {
    g_type_free_instance(reinterpret_cast<GTypeInstance*>(self));
}

void code_utils_class_init(gpointer klass, gpointer) {
    static_cast<CorvaneInterfaceEditorCodeUtilsClass*>(klass)->finalize = code_utils_finalize;
}

void code_utils_instance_init(GTypeInstance* instance, gpointer) {
    reinterpret_cast<CorvaneInterfaceEditorCodeUtils*>(instance)->ref_count = 1;
}

using Value = corvane::fundamental::Value<corvane_interface_editor_code_utils_ref, corvane_interface_editor_code_utils_unref>;

}  // namespace

GType corvane_interface_editor_code_utils_get_type(void) {
    static gsize type_id = 0;
    if (g_once_init_enter(&type_id)) {
        GType id = Value::register_type("CorvaneInterfaceEditorCodeUtils", sizeof(CorvaneInterfaceEditorCodeUtilsClass), code_utils_class_init,
                                        nullptr, sizeof(CorvaneInterfaceEditorCodeUtils), code_utils_instance_init);
        g_once_init_leave(&type_id, id);
    }
    return type_id;
}

GType corvane_interface_editor_param_spec_code_utils_get_type(void) {
    static gsize type_id = 0;
    if (g_once_init_enter(&type_id)) {
        GType id = Value::register_param_spec("CorvaneInterfaceEditorParamSpecCodeUtils", corvane_interface_editor_code_utils_get_type());
        g_once_init_leave(&type_id, id);
    }
    return type_id;
}

CorvaneInterfaceEditorCodeUtils* corvane_interface_editor_code_utils_new(void) {
    return reinterpret_cast<CorvaneInterfaceEditorCodeUtils*>(
        g_type_create_instance(CORVANE_INTERFACE_EDITOR_TYPE_CODE_UTILS));
}

gpointer corvane_interface_editor_code_utils_ref(gpointer instance) {
    g_return_val_if_fail(instance != NULL, nullptr);
    g_atomic_int_inc(&static_cast<CorvaneInterfaceEditorCodeUtils*>(instance)->ref_count);
    return instance;
}

void corvane_interface_editor_code_utils_unref(gpointer instance) {
    g_return_if_fail(instance != NULL);
    auto* self = static_cast<CorvaneInterfaceEditorCodeUtils*>(instance);
    if (g_atomic_int_dec_and_test(&self->ref_count)) {
        auto* klass = reinterpret_cast<CorvaneInterfaceEditorCodeUtilsClass*>(self->parent_instance.g_class);
        klass->finalize(self);
    }
}

GParamSpec* corvane_interface_editor_param_spec_code_utils(const gchar* name, const gchar* nick, const gchar* blurb,
                                                           GType object_type, GParamFlags flags) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_EDITOR_TYPE_CODE_UTILS), nullptr);
    auto* spec = static_cast<GParamSpec*>(
        g_param_spec_internal(CORVANE_INTERFACE_EDITOR_TYPE_PARAM_SPEC_CODE_UTILS, name, nick, blurb, flags));
    spec->value_type = object_type;
    return spec;
}

void corvane_interface_editor_value_set_code_utils(GValue* value, gpointer v_object) {
    Value::set(value, v_object, CORVANE_INTERFACE_EDITOR_TYPE_CODE_UTILS, false);
}

void corvane_interface_editor_value_take_code_utils(GValue* value, gpointer v_object) {
    Value::set(value, v_object, CORVANE_INTERFACE_EDITOR_TYPE_CODE_UTILS, true);
}

gpointer corvane_interface_editor_value_get_code_utils(const GValue* value) {
    return Value::get(value, CORVANE_INTERFACE_EDITOR_TYPE_CODE_UTILS);
}

GtkSourceNewlineType corvane_interface_editor_code_utils_get_line_ending(GtkTextBuffer* buffer) {
    g_return_val_if_fail(buffer != NULL, GTK_SOURCE_NEWLINE_TYPE_LF);
    GtkTextIter it;
    gtk_text_buffer_get_start_iter(buffer, &it);
    // The first terminator decides. A text that starts with an empty line is already on it: GTK's
    // forward-to-line-end step would skip to the next line's terminator, so it is not taken there.
    if (!gtk_text_iter_ends_line(&it)) gtk_text_iter_forward_to_line_end(&it);
    if (gtk_text_iter_is_end(&it)) return GTK_SOURCE_NEWLINE_TYPE_DEFAULT;
    if (gtk_text_iter_get_char(&it) != '\r') return GTK_SOURCE_NEWLINE_TYPE_LF;
    if (!gtk_text_iter_forward_char(&it) || gtk_text_iter_is_end(&it) || gtk_text_iter_get_char(&it) != '\n')
        return GTK_SOURCE_NEWLINE_TYPE_CR;
    return GTK_SOURCE_NEWLINE_TYPE_CR_LF;
}

void corvane_interface_editor_code_utils_convert_buffer_line_ending(GtkTextBuffer* buffer, GtkSourceNewlineType type) {
    g_return_if_fail(buffer != NULL);
    if (type != GTK_SOURCE_NEWLINE_TYPE_LF && type != GTK_SOURCE_NEWLINE_TYPE_CR && type != GTK_SOURCE_NEWLINE_TYPE_CR_LF)
        return;

    // Every terminator is classified on the text as it stands before any change, then rewritten from
    // the last to the first so that the offsets still ahead stay valid. Rewriting in place from the
    // top would let a rewritten terminator pair up with the next line's (a lone LF turned CR in front
    // of an empty line reads as one CR+LF) and lose a line.
    enum Kind { CRLF, LONE_CR, LONE_LF };
    struct Terminator { gint offset; Kind kind; };
    std::vector<Terminator> found;
    GtkTextIter it;
    gtk_text_buffer_get_start_iter(buffer, &it);
    while (!gtk_text_iter_is_end(&it)) {
        if (!gtk_text_iter_ends_line(&it)) {
            gtk_text_iter_forward_to_line_end(&it);
            if (gtk_text_iter_is_end(&it)) break;
        }
        gunichar c = gtk_text_iter_get_char(&it);
        gint offset = gtk_text_iter_get_offset(&it);
        GtkTextIter next = it;
        gtk_text_iter_forward_char(&next);
        if (c == '\r') {
            bool pair = !gtk_text_iter_is_end(&next) && gtk_text_iter_get_char(&next) == '\n';
            found.push_back({offset, pair ? CRLF : LONE_CR});
        } else if (c == '\n') {
            found.push_back({offset, LONE_LF});
        }
        // Other terminators (the Unicode paragraph separator) are left as they are.
        if (!gtk_text_iter_forward_line(&it)) break;
    }

    gtk_text_buffer_begin_user_action(buffer);
    for (auto t = found.rbegin(); t != found.rend(); ++t) {
        GtkTextIter a, b;
        gtk_text_buffer_get_iter_at_offset(buffer, &a, t->offset);
        switch (t->kind) {
        case CRLF:
            if (type == GTK_SOURCE_NEWLINE_TYPE_CR_LF) break;
            // LF keeps the line feed (drop the CR), CR keeps the carriage return (drop the LF).
            if (type == GTK_SOURCE_NEWLINE_TYPE_CR) gtk_text_iter_forward_char(&a);
            b = a;
            gtk_text_iter_forward_char(&b);
            gtk_text_buffer_delete(buffer, &a, &b);
            break;
        case LONE_CR:
            if (type == GTK_SOURCE_NEWLINE_TYPE_CR) break;
            if (type == GTK_SOURCE_NEWLINE_TYPE_LF) {
                b = a;
                gtk_text_iter_forward_char(&b);
                gtk_text_buffer_delete(buffer, &a, &b);
            } else {
                gtk_text_iter_forward_char(&a);
            }
            gtk_text_buffer_insert(buffer, &a, "\n", 1);
            break;
        case LONE_LF:
            if (type == GTK_SOURCE_NEWLINE_TYPE_LF) break;
            if (type == GTK_SOURCE_NEWLINE_TYPE_CR) {
                b = a;
                gtk_text_iter_forward_char(&b);
                gtk_text_buffer_delete(buffer, &a, &b);
            }
            gtk_text_buffer_insert(buffer, &a, "\r", 1);
            break;
        }
    }
    gtk_text_buffer_end_user_action(buffer);
}

gchar* corvane_interface_editor_code_utils_convert_string_line_ending(const gchar* text, GtkSourceNewlineType type) {
    g_return_val_if_fail(text != NULL, nullptr);
    const char* terminator = type == GTK_SOURCE_NEWLINE_TYPE_LF ? "\n" : type == GTK_SOURCE_NEWLINE_TYPE_CR ? "\r" : "\r\n";
    std::string out;
    out.reserve(strlen(text) + 16);
    // CR and LF are single bytes that never occur inside a multi-byte UTF-8 sequence, so a byte walk
    // treats every other character as a whole.
    for (const char* p = text; *p; ++p) {
        if (*p == '\r') {
            out += terminator;
            if (p[1] == '\n') ++p;
        } else if (*p == '\n') {
            out += terminator;
        } else {
            out += *p;
        }
    }
    return g_strndup(out.data(), out.size());
}

GtkSourceLanguageManager* corvane_interface_editor_code_utils_language_manager(void) {
    // Asked for each time: the default manager goes with gtk_source_finalize() at the application's
    // shut-down, and an application run again in the same process gets a new one.
    static const char kOwn[] = "resource:///org/gnome/Corvane/language-specs";
    gtk_source_init();
    GtkSourceLanguageManager* m = gtk_source_language_manager_get_default();
    const gchar* const* paths = gtk_source_language_manager_get_search_path(m);
    if (!paths || !g_strv_contains(paths, kOwn)) gtk_source_language_manager_prepend_search_path(m, kOwn);
    return m;
}
