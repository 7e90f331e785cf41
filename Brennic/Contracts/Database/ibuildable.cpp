/*
 * Public entry points that turn meta objects into SQL statements or script text by dispatching
 * through the interface of the given builder. A typical wrapper checks its arguments, looks up a
 * slot in the implementing class and forwards the call; when the slot is unset it returns an empty
 * result, so an unsupported operation differs from a refusal, which is a null list. Most results
 * are null-terminated lists of statements, while some are a single string. The two script
 * functions at object level sit on top of the list functions: they collect the list or the error
 * and flatten either into one text. No state is kept here between calls.
 */
#include "Brennic/Contracts/Database/ibuildable.hpp"

// The prerequisite type means that only GObject classes can implement this interface. Its default
// init assigns no slot, and GType hands out interface structs zeroed, so a slot the implementing
// class does not set stays null. That is why the wrappers below test a slot before calling through
// it.
G_DEFINE_INTERFACE(CorvaneBrennicContractsDatabaseIBuildable, corvane_brennic_contracts_database_ibuildable, G_TYPE_OBJECT)

static void corvane_brennic_contracts_database_ibuildable_default_init(CorvaneBrennicContractsDatabaseIBuildableInterface*) {}

// Looks up the interface struct of the instance's class, which reads through the instance pointer.
// Use it after the instance check, not before. Its argument is evaluated at each use, so pass a
// plain variable.
#define IFACE(self) CORVANE_BRENNIC_CONTRACTS_DATABASE_IBUILDABLE_GET_IFACE(self)

// One zeroed pointer is a valid list of length 0: the terminator alone. It is heap allocated, so a
// caller can release it with g_strfreev exactly like a list with statements in it. Returning
// nullptr instead would be read as a refusal by script_of.
static gchar** empty_list() { return g_new0(gchar*, 1); }

// There is no error parameter, so a caller cannot learn a reason from a null result. A failed
// argument check logs a critical message and gives nullptr, while a builder without this slot
// gives an empty list.
gchar** corvane_brennic_contracts_database_ibuildable_build_table(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                 CorvaneBrennicMetaModelMetaTable* table, gboolean complete) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(table != NULL, nullptr);
    return IFACE(self)->build_table ? IFACE(self)->build_table(self, table, complete) : empty_list();
}

gchar** corvane_brennic_contracts_database_ibuildable_patch_table(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                 CorvaneBrennicTransformTablePatch* patch, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_TABLE_PATCH(patch), nullptr);
    // The GLib convention for errors: the caller passes either NULL or the address of a GError
    // pointer that is still NULL. Reusing a variable that holds an earlier error ends the call
    // here with nullptr, before the implementation runs, and the old error stays in place.
    g_return_val_if_fail(error == NULL || *error == NULL, nullptr);
    return IFACE(self)->patch_table ? IFACE(self)->patch_table(self, patch, error) : empty_list();
}

// Builds a new string and leaves the list alone, so the caller still owns both. The statements "A"
// and "B" become "A;\nB;\n". A null list and an empty list both give "", which means a refusal has
// to be recognised before calling this, as script_of does.
gchar* corvane_brennic_contracts_database_ibuildable_join_statements(const gchar* const* statements) {
    GString* text = g_string_new("");
    for (const gchar* const* s = statements; s && *s; s++) {
        g_string_append(text, *s);
        // The terminator is added unconditionally, the last statement included. Statements
        // therefore belong in the list without their own closing semicolon, or the script will
        // carry two.
        g_string_append(text, ";\n");
    }
    // FALSE frees the GString wrapper but hands its character buffer to the caller, who releases
    // it with g_free.
    return g_string_free(text, FALSE);
}

// Yields one string rather than a list. The fallback is an allocated copy of "" and not the
// literal, so that the caller can g_free the result whichever branch produced it.
gchar* corvane_brennic_contracts_database_ibuildable_build_view(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                               CorvaneBrennicMetaModelMetaView* view) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(view != NULL, nullptr);
    return IFACE(self)->build_view ? IFACE(self)->build_view(self, view) : g_strdup("");
}

gchar** corvane_brennic_contracts_database_ibuildable_build_schema(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                  CorvaneBrennicMetaModelMetaSchema* schema, gboolean complete,
                                                                  GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(schema != NULL, nullptr);
    // The implementation gets the caller's error location directly, so whatever it reports arrives
    // unchanged. The fallback sets no error: an empty list here means nothing to run, not a
    // failure.
    return IFACE(self)->build_schema ? IFACE(self)->build_schema(self, schema, complete, error) : empty_list();
}

gchar** corvane_brennic_contracts_database_ibuildable_create_database(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                     CorvaneBrennicMetaModelMetaDatabase* database, gboolean complete,
                                                                     GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(database != NULL, nullptr);
    return IFACE(self)->create_database ? IFACE(self)->create_database(self, database, complete, error) : empty_list();
}

// Takes two states of the same kind of object, the loaded one first and the edited one second.
// Both have the same type, so the compiler will not notice if they are swapped. Neither may be
// null; a null one gives nullptr with the error left unset.
gchar** corvane_brennic_contracts_database_ibuildable_alter_schema(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                  CorvaneBrennicMetaModelMetaSchema* loaded,
                                                                  CorvaneBrennicMetaModelMetaSchema* edited, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(loaded != NULL, nullptr);
    g_return_val_if_fail(edited != NULL, nullptr);
    return IFACE(self)->alter_schema ? IFACE(self)->alter_schema(self, loaded, edited, error) : empty_list();
}

gchar** corvane_brennic_contracts_database_ibuildable_alter_database(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                    CorvaneBrennicMetaModelMetaDatabase* loaded,
                                                                    CorvaneBrennicMetaModelMetaDatabase* edited, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(loaded != NULL, nullptr);
    g_return_val_if_fail(edited != NULL, nullptr);
    return IFACE(self)->alter_database ? IFACE(self)->alter_database(self, loaded, edited, error) : empty_list();
}

gchar** corvane_brennic_contracts_database_ibuildable_build_function(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                    CorvaneBrennicMetaModelMetaFunction* function, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(function != NULL, nullptr);
    g_return_val_if_fail(error == NULL || *error == NULL, nullptr);
    return IFACE(self)->build_function ? IFACE(self)->build_function(self, function, error) : empty_list();
}

gchar** corvane_brennic_contracts_database_ibuildable_patch_function(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                    CorvaneBrennicMetaModelMetaFunction* function, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(function != NULL, nullptr);
    g_return_val_if_fail(error == NULL || *error == NULL, nullptr);
    // A builder that sets no patch slot answers with its build statements instead of an empty
    // list. The fallback goes through the public wrapper rather than the slot, so a builder that
    // has neither still ends in an empty list and not in a call through a null pointer.
    if (IFACE(self)->patch_function) return IFACE(self)->patch_function(self, function, error);
    return corvane_brennic_contracts_database_ibuildable_build_function(self, function, error);
}

// Like build_view this gives a single allocated string, "" when the slot is unset, and has no way
// to report an error.
gchar* corvane_brennic_contracts_database_ibuildable_build_caller(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                 CorvaneBrennicMetaModelMetaFunction* function) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(function != NULL, nullptr);
    return IFACE(self)->build_caller ? IFACE(self)->build_caller(self, function) : g_strdup("");
}

gchar** corvane_brennic_contracts_database_ibuildable_patch_view(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                CorvaneBrennicMetaModelMetaView* catalog,
                                                                CorvaneBrennicMetaModelMetaView* edited, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    // Both views are checked for their actual type, which also rejects null, whereas a plain null
    // test would let an object of another class through to the implementation.
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(catalog), nullptr);
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(edited), nullptr);
    g_return_val_if_fail(error == NULL || *error == NULL, nullptr);
    return IFACE(self)->patch_view ? IFACE(self)->patch_view(self, catalog, edited, error) : empty_list();
}

gchar** corvane_brennic_contracts_database_ibuildable_build_role(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                CorvaneBrennicMetaModelMetaRole* role, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(role != NULL, nullptr);
    // Roles and users share one slot, and the flag tells them apart: FALSE here, TRUE from
    // build_user. An implementation that sets build_role therefore has to handle both.
    return IFACE(self)->build_role ? IFACE(self)->build_role(self, role, FALSE, error) : empty_list();
}

gchar** corvane_brennic_contracts_database_ibuildable_build_user(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                CorvaneBrennicMetaModelMetaUser* user, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(user != NULL, nullptr);
    // The slot is declared for a role, so the user is passed as one. The cast makes no copy: the
    // implementation receives the same object, and TRUE is what tells it that this is a user.
    auto* role = CORVANE_BRENNIC_META_MODEL_META_ROLE(user);
    return IFACE(self)->build_role ? IFACE(self)->build_role(self, role, TRUE, error) : empty_list();
}

gchar** corvane_brennic_contracts_database_ibuildable_build_index(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                 CorvaneBrennicMetaModelMetaIndex* index, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(index != NULL, nullptr);
    g_return_val_if_fail(error == NULL || *error == NULL, nullptr);
    return IFACE(self)->build_index ? IFACE(self)->build_index(self, index, error) : empty_list();
}

gchar** corvane_brennic_contracts_database_ibuildable_build_trigger(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                   CorvaneBrennicMetaModelMetaTrigger* trigger, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(trigger != NULL, nullptr);
    g_return_val_if_fail(error == NULL || *error == NULL, nullptr);
    return IFACE(self)->build_trigger ? IFACE(self)->build_trigger(self, trigger, error) : empty_list();
}

// Accepts any meta object, so choosing the statements by the object's kind is left to the
// implementation. build_create relies on the result contract: nullptr with an error for a refusal,
// otherwise a list that the receiver frees.
gchar** corvane_brennic_contracts_database_ibuildable_create_object(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                   CorvaneBrennicMetaModelMetaObject* object, gboolean complete,
                                                                   GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(object), nullptr);
    g_return_val_if_fail(error == NULL || *error == NULL, nullptr);
    return IFACE(self)->create_object ? IFACE(self)->create_object(self, object, complete, error) : empty_list();
}

gchar** corvane_brennic_contracts_database_ibuildable_patch_object(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                  CorvaneBrennicMetaModelMetaObject* object, gboolean complete,
                                                                  GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(object), nullptr);
    g_return_val_if_fail(error == NULL || *error == NULL, nullptr);
    return IFACE(self)->patch_object ? IFACE(self)->patch_object(self, object, complete, error) : empty_list();
}

// A statement list as a script, or the refusal as a comment line.
static gchar* script_of(gchar** list, GError* error) {
    // Consumes both arguments: the list is freed after joining, or the error after its message has
    // been copied. An empty list is not a refusal and gives "". A null list without an error still
    // gives a comment line, "-- \n", with no reason in it.
    if (!list) {
        gchar* text = g_strdup_printf("-- %s\n", error ? error->message : "");
        // A line break inside the message would end the SQL comment and leave the rest of the text
        // as code. The test on c[1] spares the final newline: "bad\nname" is first formatted as
        // "-- bad\nname\n" and ends up as "-- bad name\n".
        for (gchar* c = text; *c; c++)
            if (*c == '\n' && c[1]) *c = ' ';  // one comment line, whatever the message holds
        if (error) g_error_free(error);
        return text;
    }
    gchar* text = corvane_brennic_contracts_database_ibuildable_join_statements(list);
    g_strfreev(list);
    return text;
}

// Returns text even when the builder refuses, with the reason as an SQL comment, so the result can
// be shown as it is. Callers that must tell a refusal from a script should use create_object,
// which reports the error separately.
gchar* corvane_brennic_contracts_database_ibuildable_build_create(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                 CorvaneBrennicMetaModelMetaObject* object, gboolean complete) {
    // create_object makes the same checks, but they are needed here too. Without them a bad
    // argument would come back as a null list with no error, and script_of would turn it into the
    // text "-- \n" instead of nullptr.
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(object), nullptr);
    // Has to start as null, because create_object rejects a location that already holds an error.
    // Ownership of whatever is stored here passes to script_of.
    GError* error = nullptr;
    gchar** list = corvane_brennic_contracts_database_ibuildable_create_object(self, object, complete, &error);
    return script_of(list, error);
}

// The counterpart of build_create for patch statements, with the same outcomes: joined statements,
// "" for an empty list, or a single comment line for a refusal.
gchar* corvane_brennic_contracts_database_ibuildable_build_patch(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                CorvaneBrennicMetaModelMetaObject* object, gboolean complete) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_OBJECT(object), nullptr);
    GError* error = nullptr;
    gchar** list = corvane_brennic_contracts_database_ibuildable_patch_object(self, object, complete, &error);
    return script_of(list, error);
}

gchar** corvane_brennic_contracts_database_ibuildable_alter_function(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                    CorvaneBrennicMetaModelMetaFunction* loaded,
                                                                    CorvaneBrennicMetaModelMetaFunction* edited, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(loaded != NULL, nullptr);
    g_return_val_if_fail(edited != NULL, nullptr);
    g_return_val_if_fail(error == NULL || *error == NULL, nullptr);
    // Unlike patch_function there is no fallback to a full build: without the slot the answer is
    // an empty list, even if the two functions differ.
    return IFACE(self)->alter_function ? IFACE(self)->alter_function(self, loaded, edited, error) : empty_list();
}

gchar** corvane_brennic_contracts_database_ibuildable_alter_index(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                 CorvaneBrennicMetaModelMetaIndex* loaded,
                                                                 CorvaneBrennicMetaModelMetaIndex* edited, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(loaded != NULL, nullptr);
    g_return_val_if_fail(edited != NULL, nullptr);
    g_return_val_if_fail(error == NULL || *error == NULL, nullptr);
    return IFACE(self)->alter_index ? IFACE(self)->alter_index(self, loaded, edited, error) : empty_list();
}

gchar** corvane_brennic_contracts_database_ibuildable_alter_trigger(CorvaneBrennicContractsDatabaseIBuildable* self,
                                                                   CorvaneBrennicMetaModelMetaTrigger* loaded,
                                                                   CorvaneBrennicMetaModelMetaTrigger* edited, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_CONTRACTS_DATABASE_IS_IBUILDABLE(self), nullptr);
    g_return_val_if_fail(loaded != NULL, nullptr);
    g_return_val_if_fail(edited != NULL, nullptr);
    g_return_val_if_fail(error == NULL || *error == NULL, nullptr);
    // An empty list can mean that the builder has no such slot, so on its own it does not prove
    // that the loaded and edited triggers are equal.
    return IFACE(self)->alter_trigger ? IFACE(self)->alter_trigger(self, loaded, edited, error) : empty_list();
}
