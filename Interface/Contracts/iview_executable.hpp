#pragma once

#include <gtk/gtk.h>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Widgets/color_text_view.hpp"
#include "Providers/Contracts/table_model.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_CONTRACTS_TYPE_IVIEW_EXECUTABLE (corvane_interface_contracts_iview_executable_get_type())
G_DECLARE_INTERFACE(CorvaneInterfaceContractsIViewExecutable, corvane_interface_contracts_iview_executable,
                    CORVANE_INTERFACE_CONTRACTS, IVIEW_EXECUTABLE, GObject)

// A view that runs the SQL of its editor and shows what came back. The implementer supplies five
// objects through read-only properties and their getters:
//   "connection"   the IConnection the text runs on;
//   "view-paned"   a GtkPaned: the editor at its start, the result book at its end (hidden at first);
//   "view-editor"  the SQL editor (CodeView) whose text runs;
//   "book-results" a GtkNotebook: page 0 holds the message pane, pages from 1 the result grids;
//   "view-message" the message pane (ColorTextView).
// The defaults do the rest: the selection (or the whole text) runs asynchronously, every table that
// comes back fills the result page "Result N" (or "Explain N") at position N while its rows arrive,
// and every event writes one timestamped line to the message pane ("SQL: %s", "affected rows: %u",
// "Failed: %s"). Signal "command-executed" (string: the text that ran) follows a run that did
// not fail; "command-failed" (string: the statement that failed, or the text when that is not known)
// follows one that did, whose result book then holds only the pages that run filled. Statements and messages shown have their secrets masked. A run that has to wait for a
// statement running on the same connection says so, and every run can be stopped (stop).
struct _CorvaneInterfaceContractsIViewExecutableInterface {
    GTypeInterface parent_iface;
    void (*append_extra_menu)(CorvaneInterfaceContractsIViewExecutable* self);
    void (*parse_and_execute_sql)(CorvaneInterfaceContractsIViewExecutable* self, GAsyncReadyCallback callback,
                                  gpointer user_data);
    void (*parse_and_execute_sql_finish)(CorvaneInterfaceContractsIViewExecutable* self, GAsyncResult* result);
    void (*parse_and_explain_sql)(CorvaneInterfaceContractsIViewExecutable* self, const gchar* format,
                                  GAsyncReadyCallback callback, gpointer user_data);
    void (*parse_and_explain_sql_finish)(CorvaneInterfaceContractsIViewExecutable* self, GAsyncResult* result);
    void (*parse_and_analyze_sql)(CorvaneInterfaceContractsIViewExecutable* self, const gchar* format,
                                  GAsyncReadyCallback callback, gpointer user_data);
    void (*parse_and_analyze_sql_finish)(CorvaneInterfaceContractsIViewExecutable* self, GAsyncResult* result);
    void (*execute_and_show)(CorvaneInterfaceContractsIViewExecutable* self, const gchar* statements,
                             GAsyncReadyCallback callback, gpointer user_data);
    void (*execute_and_show_finish)(CorvaneInterfaceContractsIViewExecutable* self, GAsyncResult* result);
    void (*show_table_view_book)(CorvaneInterfaceContractsIViewExecutable* self, gint index, const gchar* sql,
                                 CorvaneProvidersContractsTableModel* model);
    gint (*fill_or_build_table)(CorvaneInterfaceContractsIViewExecutable* self, gint index, const gchar* sql,
                                CorvaneProvidersContractsTableModel* model, gint limit);
    CorvaneBrennicContractsDatabaseIConnection* (*get_connection)(CorvaneInterfaceContractsIViewExecutable* self);
    GtkPaned* (*get_view_paned)(CorvaneInterfaceContractsIViewExecutable* self);
    CorvaneInterfaceEditorCodeView* (*get_view_editor)(CorvaneInterfaceContractsIViewExecutable* self);
    GtkNotebook* (*get_book_results)(CorvaneInterfaceContractsIViewExecutable* self);
    CorvaneInterfaceWidgetsColorTextView* (*get_view_message)(CorvaneInterfaceContractsIViewExecutable* self);
    // Called (when set) whenever the view comes to have runs that have not ended, or none any more,
    // so that the implementer can make its stop command sensitive or not.
    void (*running_changed)(CorvaneInterfaceContractsIViewExecutable* self, gboolean running);
};

// Whether a run of the view has not ended (it runs, or waits for the connection).
gboolean corvane_interface_contracts_iview_executable_get_running(CorvaneInterfaceContractsIViewExecutable* self);
// Stops every run of the view that has not ended: one that waits for the connection is dropped
// unrun, one that runs is cancelled on the server. Each ends as a failed run does.
void corvane_interface_contracts_iview_executable_stop(CorvaneInterfaceContractsIViewExecutable* self);
// Adds the section "Query menu" ("Run selection": query.execute, "Create snippet": query.snippet) to
// the context menu of the editor's text view. Implementers call it once, after initialization.
void corvane_interface_contracts_iview_executable_append_extra_menu(CorvaneInterfaceContractsIViewExecutable* self);
// Runs the selected text, or the whole text when nothing is selected (stripped); an empty text does
// nothing. Completes when the run has ended.
void corvane_interface_contracts_iview_executable_parse_and_execute_sql(CorvaneInterfaceContractsIViewExecutable* self,
                                                                        GAsyncReadyCallback callback,
                                                                        gpointer user_data);
void corvane_interface_contracts_iview_executable_parse_and_execute_sql_finish(CorvaneInterfaceContractsIViewExecutable* self,
                                                                               GAsyncResult* result);
// The same text, each statement of it (cut by the shared statement splitter) rewritten as an
// execution plan request by the connection's statement maker (`format`: "" for the plain form, or
// a format name such as "JSON"), then run.
void corvane_interface_contracts_iview_executable_parse_and_explain_sql(CorvaneInterfaceContractsIViewExecutable* self,
                                                                        const gchar* format, GAsyncReadyCallback callback,
                                                                        gpointer user_data);
void corvane_interface_contracts_iview_executable_parse_and_explain_sql_finish(CorvaneInterfaceContractsIViewExecutable* self,
                                                                               GAsyncResult* result);
void corvane_interface_contracts_iview_executable_parse_and_analyze_sql(CorvaneInterfaceContractsIViewExecutable* self,
                                                                        const gchar* format, GAsyncReadyCallback callback,
                                                                        gpointer user_data);
void corvane_interface_contracts_iview_executable_parse_and_analyze_sql_finish(CorvaneInterfaceContractsIViewExecutable* self,
                                                                               GAsyncResult* result);
// Runs `statements` as they stand and shows the outcome (see the interface comment).
void corvane_interface_contracts_iview_executable_execute_and_show(CorvaneInterfaceContractsIViewExecutable* self,
                                                                   const gchar* statements, GAsyncReadyCallback callback,
                                                                   gpointer user_data);
void corvane_interface_contracts_iview_executable_execute_and_show_finish(CorvaneInterfaceContractsIViewExecutable* self,
                                                                          GAsyncResult* result);
// Puts `model` (may be NULL) into the result page at `index` and brings the book forward: the book
// shows, its tabs only with more than one page, and the page that was current (or the one just
// filled) is made current.
void corvane_interface_contracts_iview_executable_show_table_view_book(CorvaneInterfaceContractsIViewExecutable* self,
                                                                       gint index, const gchar* sql,
                                                                       CorvaneProvidersContractsTableModel* model);
// Loads `model` into the result page at `index`, or appends a new one, titled "Explain N" when `sql`
// begins with "EXPLAIN", else "Result N"; returns the position of the page used. `limit` is the
// grid settings' records limit (unused by the default).
gint corvane_interface_contracts_iview_executable_fill_or_build_table(CorvaneInterfaceContractsIViewExecutable* self,
                                                                      gint index, const gchar* sql,
                                                                      CorvaneProvidersContractsTableModel* model,
                                                                      gint limit);
// Makes the grid of the first result page when the main loop is idle (if the view has no result page
// yet), so that a first run does not have to; a run made before that makes it itself.
void corvane_interface_contracts_iview_executable_prepare_result_page_when_idle(CorvaneInterfaceContractsIViewExecutable* self);
// The implementer's objects, borrowed.
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_contracts_iview_executable_get_connection(
    CorvaneInterfaceContractsIViewExecutable* self);
GtkPaned* corvane_interface_contracts_iview_executable_get_view_paned(CorvaneInterfaceContractsIViewExecutable* self);
CorvaneInterfaceEditorCodeView* corvane_interface_contracts_iview_executable_get_view_editor(
    CorvaneInterfaceContractsIViewExecutable* self);
GtkNotebook* corvane_interface_contracts_iview_executable_get_book_results(CorvaneInterfaceContractsIViewExecutable* self);
CorvaneInterfaceWidgetsColorTextView* corvane_interface_contracts_iview_executable_get_view_message(
    CorvaneInterfaceContractsIViewExecutable* self);

G_END_DECLS
