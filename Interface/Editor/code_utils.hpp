#pragma once

#include <gtksourceview/gtksource.h>

G_BEGIN_DECLS

// Line-ending helpers of the SQL editor. The type is a stateless, reference-counted fundamental
// type (it can sit in a GValue); only the three static operations below are meant to be used.
#define CORVANE_INTERFACE_EDITOR_TYPE_CODE_UTILS (corvane_interface_editor_code_utils_get_type())
#define CORVANE_INTERFACE_EDITOR_CODE_UTILS(o) \
    (G_TYPE_CHECK_INSTANCE_CAST((o), CORVANE_INTERFACE_EDITOR_TYPE_CODE_UTILS, CorvaneInterfaceEditorCodeUtils))
#define CORVANE_INTERFACE_EDITOR_IS_CODE_UTILS(o) (G_TYPE_CHECK_INSTANCE_TYPE((o), CORVANE_INTERFACE_EDITOR_TYPE_CODE_UTILS))
#define CORVANE_INTERFACE_EDITOR_TYPE_PARAM_SPEC_CODE_UTILS (corvane_interface_editor_param_spec_code_utils_get_type())

typedef struct _CorvaneInterfaceEditorCodeUtils CorvaneInterfaceEditorCodeUtils;
typedef struct _CorvaneInterfaceEditorCodeUtilsClass CorvaneInterfaceEditorCodeUtilsClass;

struct _CorvaneInterfaceEditorCodeUtils {
    GTypeInstance parent_instance;
    volatile int ref_count;
};

struct _CorvaneInterfaceEditorCodeUtilsClass {
    GTypeClass parent_class;
    void (*finalize)(CorvaneInterfaceEditorCodeUtils* self);
};

GType corvane_interface_editor_code_utils_get_type(void) G_GNUC_CONST;
GType corvane_interface_editor_param_spec_code_utils_get_type(void) G_GNUC_CONST;

// An instance with a reference count of 1.
CorvaneInterfaceEditorCodeUtils* corvane_interface_editor_code_utils_new(void);
gpointer corvane_interface_editor_code_utils_ref(gpointer instance);
void corvane_interface_editor_code_utils_unref(gpointer instance);

GParamSpec* corvane_interface_editor_param_spec_code_utils(const gchar* name, const gchar* nick, const gchar* blurb,
                                                           GType object_type, GParamFlags flags);
void corvane_interface_editor_value_set_code_utils(GValue* value, gpointer v_object);
void corvane_interface_editor_value_take_code_utils(GValue* value, gpointer v_object);
gpointer corvane_interface_editor_value_get_code_utils(const GValue* value);

// The line ending the buffer uses: the terminator of its first line. A text without any line
// terminator gets the platform's line ending (GTK_SOURCE_NEWLINE_TYPE_DEFAULT).
GtkSourceNewlineType corvane_interface_editor_code_utils_get_line_ending(GtkTextBuffer* buffer);
// Rewrites every line terminator of the buffer to `type`, as one undo step. Values other than
// LF, CR and CR_LF leave the buffer unchanged.
void corvane_interface_editor_code_utils_convert_buffer_line_ending(GtkTextBuffer* buffer, GtkSourceNewlineType type);
// A new string with every CR, LF and CR+LF of `text` replaced by `type`'s terminator (CR+LF for
// any value other than LF and CR).
gchar* corvane_interface_editor_code_utils_convert_string_line_ending(const gchar* text, GtkSourceNewlineType type);

// GtkSourceView's default language manager, which finds the program's own language files (its SQL
// grammar) before the system's. Every lookup of a language goes through it.
GtkSourceLanguageManager* corvane_interface_editor_code_utils_language_manager(void);

G_DEFINE_AUTOPTR_CLEANUP_FUNC(CorvaneInterfaceEditorCodeUtils, corvane_interface_editor_code_utils_unref)

G_END_DECLS
