#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_BRENNIC_HELPERS_TYPE_SQL_SPLITTER (corvane_brennic_helpers_sql_splitter_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicHelpersSqlSplitter, corvane_brennic_helpers_sql_splitter,
                     CORVANE_BRENNIC_HELPERS, SQL_SPLITTER, GObject)

// Cuts a PostgreSQL script into statements at the semicolons that end them. A semicolon does not
// end a statement inside a quoted string ('', E'' with backslash escapes, U&'', B'', X''), a quoted
// identifier, a dollar-quoted body ($$...$$, $tag$...$tag$), a line comment (--), a block comment
// (/* */, nested) or the BEGIN ... END body of CREATE FUNCTION/PROCEDURE. Statements are given
// without their semicolon and without surrounding white space; pieces holding only white space and
// comments are skipped. A psql meta-command (a backslash where a statement begins, "\connect db")
// runs to the end of its line and is given on its own, without a semicolon. The script may arrive in
// chunks cut anywhere.
CorvaneBrennicHelpersSqlSplitter* corvane_brennic_helpers_sql_splitter_new(void);
// Adds `length` bytes of script text (-1: up to the NUL).
void corvane_brennic_helpers_sql_splitter_feed(CorvaneBrennicHelpersSqlSplitter* self, const gchar* text,
                                               gssize length);
// The next complete statement (a new string), or NULL when none is complete yet. With `at_end` the
// script is over: the text after the last semicolon counts as a statement, then NULL follows.
gchar* corvane_brennic_helpers_sql_splitter_next(CorvaneBrennicHelpersSqlSplitter* self, gboolean at_end);
// Splits a whole script: a new NULL-terminated array, its length in `count` when given.
gchar** corvane_brennic_helpers_sql_splitter_split(const gchar* script, gint* count);

G_END_DECLS
