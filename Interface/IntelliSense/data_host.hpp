#pragma once

#include <glib-object.h>
#include "Interface/IntelliSense/member_detail.hpp"

G_BEGIN_DECLS

typedef struct _GeeArrayList GeeArrayList;

#define CORVANE_INTERFACE_INTELLI_SENSE_TYPE_DATA_HOST (corvane_interface_intelli_sense_data_host_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceIntelliSenseDataHost, corvane_interface_intelli_sense_data_host,
                     CORVANE_INTERFACE_INTELLI_SENSE, DATA_HOST, GObject)

// The completion metadata of one connection: member records under the key
// "database.schema.entity.name". Safe to fill from one thread while others look up.
CorvaneInterfaceIntelliSenseDataHost* corvane_interface_intelli_sense_data_host_new(const gchar* default_database);

const gchar* corvane_interface_intelli_sense_data_host_get_database_default(CorvaneInterfaceIntelliSenseDataHost* self);
void corvane_interface_intelli_sense_data_host_set_database_default(CorvaneInterfaceIntelliSenseDataHost* self,
                                                                    const gchar* value);

void corvane_interface_intelli_sense_data_host_append(CorvaneInterfaceIntelliSenseDataHost* self,
                                                      CorvaneInterfaceIntelliSenseMemberDetail* member);
// A record given as its fields, as corvane_interface_intelli_sense_member_detail_new_with_args
// takes them (no text may be NULL).
typedef struct {
    gint8 target;
    guint category;
    gint index;
    const gchar* database;
    const gchar* schema;
    const gchar* entity;
    const gchar* name;
    const gchar* type_name;
    const gchar* signature;
    const gchar* comment;
} CorvaneInterfaceIntelliSenseMemberRecord;

// The same as appending, in order, a MemberDetail made of each record; the objects are made when a
// lookup first hands them out, so collectors filling large hosts pay for the texts only. Nothing is
// appended when a record has a NULL text.
void corvane_interface_intelli_sense_data_host_append_records(CorvaneInterfaceIntelliSenseDataHost* self,
                                                              const CorvaneInterfaceIntelliSenseMemberRecord* records,
                                                              guint n);
// The same, unless `go_on` (asked once the host's lock is held, so that no lookup made after the
// answer changes misses the records) says FALSE: then nothing is appended and FALSE is returned.
gboolean corvane_interface_intelli_sense_data_host_append_records_if(CorvaneInterfaceIntelliSenseDataHost* self,
                                                                     const CorvaneInterfaceIntelliSenseMemberRecord* records,
                                                                     guint n, gboolean (*go_on)(gpointer data),
                                                                     gpointer data);
void corvane_interface_intelli_sense_data_host_update(CorvaneInterfaceIntelliSenseDataHost* self, const gchar* database,
                                                      const gchar* schema, const gchar* table,
                                                      const gchar* member_name,
                                                      CorvaneInterfaceIntelliSenseMemberDetail* member);
void corvane_interface_intelli_sense_data_host_delete_with_args(CorvaneInterfaceIntelliSenseDataHost* self,
                                                                const gchar* database, const gchar* schema,
                                                                const gchar* table, const gchar* member_name);
void corvane_interface_intelli_sense_data_host_delete_with_object(CorvaneInterfaceIntelliSenseDataHost* self,
                                                                  CorvaneInterfaceIntelliSenseMemberDetail* member);
// Removes the records whose target has no bit outside `target` (DataTarget bits) and, when
// `tablename` is not empty, whose entity is that table.
void corvane_interface_intelli_sense_data_host_clean(CorvaneInterfaceIntelliSenseDataHost* self, gint8 target,
                                                     const gchar* tablename);
void corvane_interface_intelli_sense_data_host_clear(CorvaneInterfaceIntelliSenseDataHost* self);
// The host has no file form: these only check their arguments.
void corvane_interface_intelli_sense_data_host_load(CorvaneInterfaceIntelliSenseDataHost* self, const gchar* filename);
void corvane_interface_intelli_sense_data_host_save(CorvaneInterfaceIntelliSenseDataHost* self, const gchar* filename);
// One GLib warning per record: "db.schema.entity.name -> signature".
void corvane_interface_intelli_sense_data_host_print(CorvaneInterfaceIntelliSenseDataHost* self);

// Exact lookups in the default database.
CorvaneInterfaceIntelliSenseMemberDetail* corvane_interface_intelli_sense_data_host_query(
    CorvaneInterfaceIntelliSenseDataHost* self, const gchar* schema, const gchar* table, const gchar* member_name);
gboolean corvane_interface_intelli_sense_data_host_get_member_signature(CorvaneInterfaceIntelliSenseDataHost* self,
                                                                        const gchar* schema, const gchar* table,
                                                                        const gchar* member_name, gchar** signature);
gint corvane_interface_intelli_sense_data_host_get_member_location(CorvaneInterfaceIntelliSenseDataHost* self,
                                                                   const gchar* schema, const gchar* table,
                                                                   const gchar* member_name);

// Prefix lookups: append matching records (MemberDetail) to `members` and return how many were added.
// The records already in `members` count against `max`; a call adds at least one record when any
// matches. Matches are ordered first and then cut to the limit, so the result does not depend on
// the map's walk order: by name descending (ASCII caseless), or for get_members_by_table by the
// column's position. An empty prefix selects nothing in get_members and everything in the others.
gint corvane_interface_intelli_sense_data_host_get_members(CorvaneInterfaceIntelliSenseDataHost* self,
                                                           GeeArrayList* members, const gchar* prefix, gint max);
gint corvane_interface_intelli_sense_data_host_get_members_by_schema(CorvaneInterfaceIntelliSenseDataHost* self,
                                                                     GeeArrayList* members, const gchar* schema,
                                                                     const gchar* prefix, gint max);
gint corvane_interface_intelli_sense_data_host_get_members_by_table(CorvaneInterfaceIntelliSenseDataHost* self,
                                                                    GeeArrayList* members, const gchar* table,
                                                                    const gchar* prefix, gint max);
gint corvane_interface_intelli_sense_data_host_get_members_by_fullname(CorvaneInterfaceIntelliSenseDataHost* self,
                                                                       GeeArrayList* members, const gchar* schema,
                                                                       const gchar* table, const gchar* prefix,
                                                                       gint max);

G_END_DECLS

#ifdef __cplusplus
#include <memory>

namespace corvane::intellisense {

struct MadeRecords;
struct MadeRecordsDeleter {
    void operator()(MadeRecords* made) const;
};
using MadeRecordsPtr = std::unique_ptr<MadeRecords, MadeRecordsDeleter>;

// Makes a host's records ready without holding its lock, so that a collector can make them on one
// thread while another files those made before: make() on one thread at a time, file_if() in the
// order made. Filing them is the same as append_records_if; records made and never filed are let
// go of. The maker keeps the host.
class RecordMaker {
public:
    explicit RecordMaker(CorvaneInterfaceIntelliSenseDataHost* host);
    ~RecordMaker();
    RecordMaker(const RecordMaker&) = delete;
    RecordMaker& operator=(const RecordMaker&) = delete;

    // NULL when a record has a NULL text.
    MadeRecordsPtr make(const CorvaneInterfaceIntelliSenseMemberRecord* records, guint n);
    gboolean file_if(MadeRecordsPtr made, gboolean (*go_on)(gpointer data), gpointer data);

private:
    CorvaneInterfaceIntelliSenseDataHost* host_;
};

}  // namespace corvane::intellisense
#endif
