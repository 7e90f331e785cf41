#pragma once

#include "Interface/DataGrid/data_grid_view.hpp"
#include "Interface/Objects/Content/content_builder.hpp"
#include "Interface/Objects/worksheet.hpp"
#include "Providers/Contracts/db_object.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_CONTENT_VIEW (corvane_interface_objects_content_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsContentView, corvane_interface_objects_content_view, CORVANE_INTERFACE_OBJECTS,
                     CONTENT_VIEW, CorvaneInterfaceObjectsWorksheet)

// The table-content browser: the rows of one table (or view), a page at a time, in an editable grid
// under a filter builder; the grid's edits are written back as INSERT, UPDATE and DELETE statements.
// The worksheet's object is the table's name. Properties: "db-object" (read-write, stored only),
// "datagrid" (IDataSheet), and those of the worksheet.
//
// Every UPDATE and DELETE must change exactly one row, else the save stops there, names the row and
// undoes the statement (in the "transaction" submit mode the whole save; in "live" and "cache" each
// statement runs in a transaction of its own and each row is marked saved as its statement succeeds).
// Saves run one after another; a page load supersedes one still running; loading another page with
// pending edits asks first.
struct _CorvaneInterfaceObjectsContentView {
    CorvaneInterfaceObjectsWorksheet parent_instance;
    // Template children (owned by the widget tree).
    CorvaneInterfaceDataGridDataGridView* gridview;
    GtkPaned* paned;
    CorvaneInterfaceObjectsContentBuilder* builder;
};

CorvaneInterfaceObjectsContentView* corvane_interface_objects_content_view_new(void);

// Loads page `page` (1-based) of `limit` rows (a limit <= 0: every row on one page): the count of the
// rows that match `wheres`, then the page. None of the texts may be NULL.
void corvane_interface_objects_content_view_build_content_view(CorvaneInterfaceObjectsContentView* self, const gchar* columns,
                                                                const gchar* wheres, const gchar* orders, gint page, gint limit,
                                                                GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_objects_content_view_build_content_view_finish(CorvaneInterfaceObjectsContentView* self,
                                                                       GAsyncResult* result);
// Reloads page 1 with the builder's columns, conditions, order and limit (asking first when edits are
// pending).
void corvane_interface_objects_content_view_apply_sql_changed(CorvaneInterfaceObjectsContentView* self,
                                                              GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_objects_content_view_apply_sql_changed_finish(CorvaneInterfaceObjectsContentView* self,
                                                                     GAsyncResult* result);
// Writes every pending change of the grid: deleted rows first, then new and edited rows in model
// order, all in one transaction when `transaction`. Failures are shown to the user; the finish says
// whether everything was written.
void corvane_interface_objects_content_view_save_data(CorvaneInterfaceObjectsContentView* self, gboolean transaction,
                                                      GAsyncReadyCallback callback, gpointer user_data);
gboolean corvane_interface_objects_content_view_save_data_finish(CorvaneInterfaceObjectsContentView* self, GAsyncResult* result);
// The statement for one changed row of the page shown; a new string ("" when the row needs none).
gchar* corvane_interface_objects_content_view_build_sql_statement(CorvaneInterfaceObjectsContentView* self,
                                                                  CorvaneProvidersContractsRowModel* row);
CorvaneProvidersContractsDBObject corvane_interface_objects_content_view_get_db_object(CorvaneInterfaceObjectsContentView* self);
void corvane_interface_objects_content_view_set_db_object(CorvaneInterfaceObjectsContentView* self,
                                                          CorvaneProvidersContractsDBObject value);
// The row count of the last count query and the pages it makes at the last page size.
gint64 corvane_interface_objects_content_view_get_total_rows(CorvaneInterfaceObjectsContentView* self);
gint64 corvane_interface_objects_content_view_get_page_count(CorvaneInterfaceObjectsContentView* self);

G_END_DECLS
