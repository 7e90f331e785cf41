/*
 * Declares the reader interface through which rows of a statement result are fetched, both as a
 * vtable for implementing classes and as C functions for callers. A caller advances with read,
 * then fetches cells through typed getters, or through get_value or get_values when the types are
 * not known beforehand. The functions mirror the vtable slots one for one and forward to them.
 * Most report trouble through a GError, since their return values alone cannot separate a failure
 * from a real 0, FALSE or null.
 */
#pragma once

#include <glib-object.h>
#include "Providers/Contracts/data_type.hpp"
#include "Providers/Contracts/value_object.hpp"

// Gives the functions C linkage, so their names are not mangled and C code can call them.
G_BEGIN_DECLS

#define CORVANE_PROVIDERS_CONTRACTS_TYPE_IDATA_READER (corvane_providers_contracts_idata_reader_get_type())
G_DECLARE_INTERFACE(CorvaneProvidersContractsIDataReader, corvane_providers_contracts_idata_reader,
                    CORVANE_PROVIDERS_CONTRACTS, IDATA_READER, GObject)

// A forward-only cursor over one statement result. Columns are counted from 0; the per-column
// getters read the current row, which exists only while the last `read` returned true.
struct _CorvaneProvidersContractsIDataReaderInterface {
    // Must stay the first member: GObject treats a pointer to this struct as a pointer to
    // GTypeInterface.
    GTypeInterface parent_iface;
    // Has no default, so a class that leaves it null makes the public function return FALSE with a
    // critical message.
    gboolean (*bulk)(CorvaneProvidersContractsIDataReader* self, GError** error);
    // Also without a default. An implementation should set the error when it fails, because FALSE
    // by itself looks like the end of the rows.
    gboolean (*read)(CorvaneProvidersContractsIDataReader* self, GError** error);
    // The one slot that may stay null without a complaint from its public function.
    void (*close)(CorvaneProvidersContractsIDataReader* self, GError** error);
    gchar* (*get_name)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    gchar* (*get_dbms_type)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    // Its answer steers the default get_value to a typed getter, so a class should report only
    // kinds whose getter it fills in or whose default suits it.
    CorvaneProvidersContractsDataType (*get_data_type)(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                       GError** error);
    gint64 (*get_size)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    // The default get_value asks this before anything else; TRUE produces a null value object
    // without touching the other getters.
    gboolean (*is_null)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    // From here to get_double, results come back by value, so on failure the implementation must
    // set the error; the number it returns is then ignored by the default get_value.
    gboolean (*get_boolean)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    gint8 (*get_int8)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    guint8 (*get_uint8)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    gint16 (*get_int16)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    guint16 (*get_uint16)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    gint32 (*get_int32)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    guint32 (*get_uint32)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    gint64 (*get_int64)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    guint64 (*get_uint64)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    // Carried as a double, which holds about 15 to 17 significant digits; a fraction such as 0.1
    // is stored as the nearest binary value.
    gdouble (*get_decimal)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    gdouble (*get_money)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    gfloat (*get_float)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    gdouble (*get_double)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    // Writes into a GDate owned by the caller, the only getter here that delivers its result this
    // way.
    void (*get_date)(CorvaneProvidersContractsIDataReader* self, guint16 column, GDate* result, GError** error);
    // Returns a full GDateTime even for a time of day. The default get_value drops the reference
    // after use, so an implementation must hand out one that the caller owns.
    GDateTime* (*get_time)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    GDateTime* (*get_datetime)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    gint64 (*get_timespan)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    // The text must come from GLib's allocator, because the default get_value releases it with
    // g_free. The same holds for the other text getters it calls.
    gchar* (*get_string)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    // Serves the WSTRING kind, yet the result is a gchar string like the others and not an array
    // of 16-bit units.
    gchar* (*get_string16)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    // Serves the UUID kind, with the identifier passed as text.
    gchar* (*get_guid)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    // The buffer is released with g_free by the default get_value, which starts the length at 0;
    // an implementation that does not write it yields an empty value.
    guint8* (*get_binary)(CorvaneProvidersContractsIDataReader* self, guint16 column, gint32* result_length,
                          GError** error);
    // The default does not look at the row and gives the current local time, so a class that
    // reports TIMESTAMP columns needs its own version.
    GDateTime* (*get_timestamp)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    // The slots from here to get_geography default to an allocated empty string, so leaving one
    // unset gives empty text rather than an error.
    gchar* (*get_enum)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    gchar* (*get_flag)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    gchar* (*get_set)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    gchar* (*get_xml)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    gchar* (*get_json)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    gchar* (*get_geometry)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    gchar* (*get_geography)(CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
    // The default returns a null value object. An override must return a new reference, since the
    // default get_value passes it on as its own result.
    CorvaneProvidersContractsValueObject* (*get_variant)(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                         GError** error);
    // The default gives a non-null buffer of length 0. The default get_value reads OBJECT cells
    // through get_binary, so overriding this slot does not affect it.
    guint8* (*get_object)(CorvaneProvidersContractsIDataReader* self, guint16 column, gint32* result_length,
                          GError** error);
    // The default relies on is_null, get_data_type and the typed getters; a class that fills those
    // need not override it.
    CorvaneProvidersContractsValueObject* (*get_value)(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                       GError** error);
    // The default needs only get_field_count and get_value.
    CorvaneProvidersContractsValueObject** (*get_values)(CorvaneProvidersContractsIDataReader* self,
                                                         gint32* result_length, GError** error);
    // There is no error argument, so a reader that cannot tell its count has only the number
    // itself to say so; the default get_values treats 0 or less as an empty row.
    gint32 (*get_field_count)(CorvaneProvidersContractsIDataReader* self);
    gboolean (*get_is_closed)(CorvaneProvidersContractsIDataReader* self);
};

gboolean corvane_providers_contracts_idata_reader_bulk(CorvaneProvidersContractsIDataReader* self, GError** error);
// Call this before the first getter and again for each further row. When it returns FALSE, look at
// the error to separate a failure from the end of the data.
gboolean corvane_providers_contracts_idata_reader_read(CorvaneProvidersContractsIDataReader* self, GError** error);
// Does nothing if the reader's class has no close method, and in that case leaves the error
// untouched.
void corvane_providers_contracts_idata_reader_close(CorvaneProvidersContractsIDataReader* self, GError** error);
gchar* corvane_providers_contracts_idata_reader_get_name(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                         GError** error);
gchar* corvane_providers_contracts_idata_reader_get_dbms_type(CorvaneProvidersContractsIDataReader* self,
                                                              guint16 column, GError** error);
// UNKNOWN is also the result for a null reader or a missing method, and no error is set then.
CorvaneProvidersContractsDataType corvane_providers_contracts_idata_reader_get_data_type(
    CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
gint64 corvane_providers_contracts_idata_reader_get_size(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                         GError** error);
// Worth calling before a typed getter, whose plain result has no separate way to express a null
// cell.
gboolean corvane_providers_contracts_idata_reader_is_null(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                          GError** error);
// For this and the numeric getters below, pass an error pointer that starts as null and test it
// afterwards; FALSE or 0 is also what a refused call returns.
gboolean corvane_providers_contracts_idata_reader_get_boolean(CorvaneProvidersContractsIDataReader* self,
                                                              guint16 column, GError** error);
gint8 corvane_providers_contracts_idata_reader_get_int8(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                        GError** error);
guint8 corvane_providers_contracts_idata_reader_get_uint8(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                          GError** error);
gint16 corvane_providers_contracts_idata_reader_get_int16(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                          GError** error);
guint16 corvane_providers_contracts_idata_reader_get_uint16(CorvaneProvidersContractsIDataReader* self,
                                                            guint16 column, GError** error);
gint32 corvane_providers_contracts_idata_reader_get_int32(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                          GError** error);
guint32 corvane_providers_contracts_idata_reader_get_uint32(CorvaneProvidersContractsIDataReader* self,
                                                            guint16 column, GError** error);
gint64 corvane_providers_contracts_idata_reader_get_int64(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                          GError** error);
guint64 corvane_providers_contracts_idata_reader_get_uint64(CorvaneProvidersContractsIDataReader* self,
                                                            guint16 column, GError** error);
gdouble corvane_providers_contracts_idata_reader_get_decimal(CorvaneProvidersContractsIDataReader* self,
                                                             guint16 column, GError** error);
gdouble corvane_providers_contracts_idata_reader_get_money(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                           GError** error);
gfloat corvane_providers_contracts_idata_reader_get_float(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                          GError** error);
gdouble corvane_providers_contracts_idata_reader_get_double(CorvaneProvidersContractsIDataReader* self,
                                                            guint16 column, GError** error);
// Clear the GDate before the call: a refused call does not write to it. The result pointer itself
// must not be null.
void corvane_providers_contracts_idata_reader_get_date(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                       GDate* result, GError** error);
// Release the returned date-time with g_date_time_unref. Null can come back without an error,
// which the default get_value turns into an invalid-data error.
GDateTime* corvane_providers_contracts_idata_reader_get_time(CorvaneProvidersContractsIDataReader* self,
                                                             guint16 column, GError** error);
GDateTime* corvane_providers_contracts_idata_reader_get_datetime(CorvaneProvidersContractsIDataReader* self,
                                                                 guint16 column, GError** error);
gint64 corvane_providers_contracts_idata_reader_get_timespan(CorvaneProvidersContractsIDataReader* self,
                                                             guint16 column, GError** error);
gchar* corvane_providers_contracts_idata_reader_get_string(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                           GError** error);
gchar* corvane_providers_contracts_idata_reader_get_string16(CorvaneProvidersContractsIDataReader* self,
                                                             guint16 column, GError** error);
gchar* corvane_providers_contracts_idata_reader_get_guid(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                         GError** error);
// Release the buffer with g_free and take its size from result_length, since the bytes carry no
// terminator to rely on. Set the length to 0 beforehand, because a refused call leaves it alone.
guint8* corvane_providers_contracts_idata_reader_get_binary(CorvaneProvidersContractsIDataReader* self,
                                                            guint16 column, gint32* result_length, GError** error);
GDateTime* corvane_providers_contracts_idata_reader_get_timestamp(CorvaneProvidersContractsIDataReader* self,
                                                                  guint16 column, GError** error);
gchar* corvane_providers_contracts_idata_reader_get_enum(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                         GError** error);
gchar* corvane_providers_contracts_idata_reader_get_flag(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                         GError** error);
gchar* corvane_providers_contracts_idata_reader_get_set(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                        GError** error);
gchar* corvane_providers_contracts_idata_reader_get_xml(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                        GError** error);
gchar* corvane_providers_contracts_idata_reader_get_json(CorvaneProvidersContractsIDataReader* self, guint16 column,
                                                         GError** error);
gchar* corvane_providers_contracts_idata_reader_get_geometry(CorvaneProvidersContractsIDataReader* self,
                                                             guint16 column, GError** error);
gchar* corvane_providers_contracts_idata_reader_get_geography(CorvaneProvidersContractsIDataReader* self,
                                                              guint16 column, GError** error);
CorvaneProvidersContractsValueObject* corvane_providers_contracts_idata_reader_get_variant(
    CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
// Whether result_length may be null depends on the implementation; the default accepts it.
guint8* corvane_providers_contracts_idata_reader_get_object(CorvaneProvidersContractsIDataReader* self,
                                                            guint16 column, gint32* result_length, GError** error);
// The caller owns the returned reference and drops it with g_object_unref. Null cells come back
// from the default as a null value object, so a null pointer means no value could be made.
CorvaneProvidersContractsValueObject* corvane_providers_contracts_idata_reader_get_value(
    CorvaneProvidersContractsIDataReader* self, guint16 column, GError** error);
// An array of new references, one per column; free each with g_object_unref and the array with g_free.
CorvaneProvidersContractsValueObject** corvane_providers_contracts_idata_reader_get_values(
    CorvaneProvidersContractsIDataReader* self, gint32* result_length, GError** error);
// Column arguments run from 0 to this count minus 1. A null reader gives 0.
gint32 corvane_providers_contracts_idata_reader_get_field_count(CorvaneProvidersContractsIDataReader* self);
// A null reader logs a critical message and gives FALSE, so FALSE does not prove that an open
// reader exists.
gboolean corvane_providers_contracts_idata_reader_get_is_closed(CorvaneProvidersContractsIDataReader* self);

G_END_DECLS
