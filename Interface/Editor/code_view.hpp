#pragma once

#include <adwaita.h>
#include <gtksourceview/gtksource.h>
#include "Brennic/Contracts/Setting/editor_setting.hpp"

G_BEGIN_DECLS

// The SQL and text editor widget: a GtkSourceView with a source map, the user's editor settings,
// file loading and saving with an explicit encoding and line ending, and floating search, replace
// and go-to-line bars (Control+F, Control+H, Control+G).
#define CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW (corvane_interface_editor_code_view_get_type())
#define CORVANE_INTERFACE_EDITOR_CODE_VIEW(o) \
    (G_TYPE_CHECK_INSTANCE_CAST((o), CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW, CorvaneInterfaceEditorCodeView))
#define CORVANE_INTERFACE_EDITOR_IS_CODE_VIEW(o) (G_TYPE_CHECK_INSTANCE_TYPE((o), CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW))

typedef struct _CorvaneInterfaceEditorCodeView CorvaneInterfaceEditorCodeView;
typedef struct _CorvaneInterfaceEditorCodeViewClass CorvaneInterfaceEditorCodeViewClass;

struct _CorvaneInterfaceEditorCodeView {
    AdwBin parent_instance;
    // Public members that hosts and the completion controller use directly; owned by the widget.
    GtkSourceView* editor;
    GtkSourceBuffer* buffer;
    GtkSourceMap* overview;
};

struct _CorvaneInterfaceEditorCodeViewClass {
    AdwBinClass parent_class;
};

GType corvane_interface_editor_code_view_get_type(void) G_GNUC_CONST;
G_DEFINE_AUTOPTR_CLEANUP_FUNC(CorvaneInterfaceEditorCodeView, g_object_unref)

CorvaneInterfaceEditorCodeView* corvane_interface_editor_code_view_new(void);
CorvaneInterfaceEditorCodeView* corvane_interface_editor_code_view_construct(GType object_type);

// Applies the editor settings group (the core library's "editor" group of the user settings) now and
// again on every "changed" of the group, until the widget is disposed. Keeps a reference to it.
void corvane_interface_editor_code_view_initialize(CorvaneInterfaceEditorCodeView* self,
                                                   CorvaneBrennicContractsSettingEditorSetting* setting);
// Binds the completion of this editor to a connection: the profile's uuid and provider name.
void corvane_interface_editor_code_view_intellisense(CorvaneInterfaceEditorCodeView* self, const gchar* uuid_conn,
                                                     const gchar* provider);
// After intellisense: the names the completion offers (and the hover and call tip) come from the
// metadata host registered under `key`; the snippets stay the profile's.
void corvane_interface_editor_code_view_intellisense_metadata(CorvaneInterfaceEditorCodeView* self, const gchar* key);

// Reads `filename` into the buffer with the widget's encoding as the only candidate, then takes the
// file's line ending. A failed load leaves the text as it was; its error says why (the encoding the
// bytes are not, a NUL character and where).
void corvane_interface_editor_code_view_load(CorvaneInterfaceEditorCodeView* self, const gchar* filename,
                                             GAsyncReadyCallback callback, gpointer user_data);
// The same in `encoding` (NULL: the widget's), which becomes the widget's encoding when the load
// succeeds; load_finish ends it.
void corvane_interface_editor_code_view_load_as(CorvaneInterfaceEditorCodeView* self, const gchar* filename,
                                                const GtkSourceEncoding* encoding, GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_editor_code_view_load_finish(CorvaneInterfaceEditorCodeView* self, GAsyncResult* result,
                                                    GError** error);
// Writes the buffer to `filename` (replaced atomically) in the widget's encoding, every line end
// written as the widget's line ending; text whose line ends are mixed (as read, until a line ending
// is chosen) keeps each as it stands.
void corvane_interface_editor_code_view_save(CorvaneInterfaceEditorCodeView* self, const gchar* filename,
                                             GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_editor_code_view_save_finish(CorvaneInterfaceEditorCodeView* self, GAsyncResult* result,
                                                    GError** error);

// The whole text without leading and trailing ASCII white space; a new string.
gchar* corvane_interface_editor_code_view_get_text(CorvaneInterfaceEditorCodeView* self);
// Puts `text` in place of the whole text, as the program's own (a load): no undo step, and the undo
// history ends there, so undo never takes the text out again.
void corvane_interface_editor_code_view_set_text(CorvaneInterfaceEditorCodeView* self, const gchar* text);
// The selected text without leading and trailing ASCII white space, "" without a selection; a new string.
gchar* corvane_interface_editor_code_view_get_selection(CorvaneInterfaceEditorCodeView* self);
void corvane_interface_editor_code_view_append(CorvaneInterfaceEditorCodeView* self, const gchar* text);
// Inserts at the cursor and selects what was inserted.
void corvane_interface_editor_code_view_insert(CorvaneInterfaceEditorCodeView* self, const gchar* text);
void corvane_interface_editor_code_view_select_all(CorvaneInterfaceEditorCodeView* self);
// Replaces the selection (or inserts at the cursor) with `text`, not selected.
void corvane_interface_editor_code_view_update_selection(CorvaneInterfaceEditorCodeView* self, const gchar* text);

// The display name of the buffer's language ("SQL"), or NULL; lent by the widget.
const gchar* corvane_interface_editor_code_view_get_language(CorvaneInterfaceEditorCodeView* self);
// Sets the language by its id ("sql"); an unknown id leaves the buffer without a language.
void corvane_interface_editor_code_view_set_language(CorvaneInterfaceEditorCodeView* self, const gchar* value);
GtkSourceNewlineType corvane_interface_editor_code_view_get_line_ending(CorvaneInterfaceEditorCodeView* self);
// Chosen by the user: every line end is written so, mixed ones included.
void corvane_interface_editor_code_view_set_line_ending(CorvaneInterfaceEditorCodeView* self, GtkSourceNewlineType value);
// Whether the text ends its lines in more than one way (and a save keeps each as it stands).
gboolean corvane_interface_editor_code_view_get_mixed_line_endings(CorvaneInterfaceEditorCodeView* self);
// Lent by the widget.
const GtkSourceEncoding* corvane_interface_editor_code_view_get_encoding(CorvaneInterfaceEditorCodeView* self);
// switch_encoding without a caller waiting for the outcome.
void corvane_interface_editor_code_view_set_encoding(CorvaneInterfaceEditorCodeView* self, const GtkSourceEncoding* value);
// Another encoding for the text. Text read from a file and not edited since is read again in it, and
// the encoding changes only when that succeeds: a failure changes nothing and its error says why.
// Other text (edited, or from no file) keeps its characters: the encoding is the one the next save
// writes in (an unedited text becomes modified). Notifies "encoding" at the end.
void corvane_interface_editor_code_view_switch_encoding(CorvaneInterfaceEditorCodeView* self, const GtkSourceEncoding* value,
                                                        GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_interface_editor_code_view_switch_encoding_finish(CorvaneInterfaceEditorCodeView* self, GAsyncResult* result,
                                                                   GError** error);
// The encoding the next load reads and the next save writes, set without reading or marking anything
// (a page brought back from a backup written in it).
void corvane_interface_editor_code_view_use_encoding(CorvaneInterfaceEditorCodeView* self, const GtkSourceEncoding* value);
// "line:column": the line counted from 1, the visual column from 0; a new string.
gchar* corvane_interface_editor_code_view_get_position(CorvaneInterfaceEditorCodeView* self);
// Moves the cursor to "line[:column]" (line from 1, column a character offset from 0); "line" alone
// goes to the line's first non-blank character.
void corvane_interface_editor_code_view_set_position(CorvaneInterfaceEditorCodeView* self, const gchar* value);
gboolean corvane_interface_editor_code_view_get_dirty(CorvaneInterfaceEditorCodeView* self);
gboolean corvane_interface_editor_code_view_get_show_line_numbers(CorvaneInterfaceEditorCodeView* self);
void corvane_interface_editor_code_view_set_show_line_numbers(CorvaneInterfaceEditorCodeView* self, gboolean value);

// Loads, in idle steps at low priority, what GtkSourceView reads only the first time an editor is
// made in the process (the overview map's font, the SQL language, the style schemes, the editor's
// own template), so that the first editor the user opens does not wait for it. SQL's compiled
// grammar is kept from then on, also while no editor is open. `setting` (may be
// NULL): the editor settings whose style scheme is read ahead too. Calling it again while the steps
// run or after they ran does nothing.
void corvane_interface_editor_code_view_warm_up(CorvaneBrennicContractsSettingEditorSetting* setting);
// Whether every warm-up step has run.
gboolean corvane_interface_editor_code_view_warmed_up(void);
// Drops the steps not run yet and what they hold (the application shutting down).
void corvane_interface_editor_code_view_warm_up_cancel(void);

// Opens the search bar with `selected_text` as the search text; in replace mode with the replace row.
void corvane_interface_editor_code_view_show_search_replace(CorvaneInterfaceEditorCodeView* self,
                                                            const gchar* selected_text, gboolean replace_mode);

G_END_DECLS
