/*
 * Declares a final GObject record with C linkage, so it can be used from C and through GObject
 * properties as well as these functions. The two constructors return a reference that the caller
 * owns: one gives zeros and empty texts to be filled by the setters, the other takes all values at
 * once. Each setter changes one field and notifies its property if the value is different.
 */
#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_INTELLI_SENSE_TYPE_MEMBER_DETAIL (corvane_interface_intelli_sense_member_detail_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceIntelliSenseMemberDetail, corvane_interface_intelli_sense_member_detail,
                     CORVANE_INTERFACE_INTELLI_SENSE, MEMBER_DETAIL, GObject)

// One completion member: a keyword, a function, a schema, a table or view, or a column.
// target holds DataTarget bits, category MemberType bits. Getters lend the record's own texts.
CorvaneInterfaceIntelliSenseMemberDetail* corvane_interface_intelli_sense_member_detail_new(void);
// Every text is required (an empty text is fine); a missing one makes no record.
CorvaneInterfaceIntelliSenseMemberDetail* corvane_interface_intelli_sense_member_detail_new_with_args(
    gint8 target, guint category, gint index, const gchar* database, const gchar* schema, const gchar* entity,
    const gchar* name, const gchar* type_name, const gchar* signature, const gchar* comment);

// The number getters give 0 for a null record, which cannot be told from a stored 0.
gint8 corvane_interface_intelli_sense_member_detail_get_target(CorvaneInterfaceIntelliSenseMemberDetail* self);
// The bits are stored as given, with no check that they name a known target.
void corvane_interface_intelli_sense_member_detail_set_target(CorvaneInterfaceIntelliSenseMemberDetail* self, gint8 value);
guint corvane_interface_intelli_sense_member_detail_get_category(CorvaneInterfaceIntelliSenseMemberDetail* self);
void corvane_interface_intelli_sense_member_detail_set_category(CorvaneInterfaceIntelliSenseMemberDetail* self, guint value);
// For columns, the PostgreSQL collector stores the position within the table, starting at 0; its
// other members carry 0.
gint corvane_interface_intelli_sense_member_detail_get_index(CorvaneInterfaceIntelliSenseMemberDetail* self);
void corvane_interface_intelli_sense_member_detail_set_index(CorvaneInterfaceIntelliSenseMemberDetail* self, gint value);
// The text getters never give null for a valid record. Copy the text if it must outlive the record
// or the next change of that field.
const gchar* corvane_interface_intelli_sense_member_detail_get_database(CorvaneInterfaceIntelliSenseMemberDetail* self);
// Null is accepted by the text setters and stored as an empty text, unlike in new_with_args().
void corvane_interface_intelli_sense_member_detail_set_database(CorvaneInterfaceIntelliSenseMemberDetail* self, const gchar* value);
const gchar* corvane_interface_intelli_sense_member_detail_get_schema(CorvaneInterfaceIntelliSenseMemberDetail* self);
void corvane_interface_intelli_sense_member_detail_set_schema(CorvaneInterfaceIntelliSenseMemberDetail* self, const gchar* value);
const gchar* corvane_interface_intelli_sense_member_detail_get_entity(CorvaneInterfaceIntelliSenseMemberDetail* self);
void corvane_interface_intelli_sense_member_detail_set_entity(CorvaneInterfaceIntelliSenseMemberDetail* self, const gchar* value);
const gchar* corvane_interface_intelli_sense_member_detail_get_name(CorvaneInterfaceIntelliSenseMemberDetail* self);
void corvane_interface_intelli_sense_member_detail_set_name(CorvaneInterfaceIntelliSenseMemberDetail* self, const gchar* value);
const gchar* corvane_interface_intelli_sense_member_detail_get_type_name(CorvaneInterfaceIntelliSenseMemberDetail* self);
void corvane_interface_intelli_sense_member_detail_set_type_name(CorvaneInterfaceIntelliSenseMemberDetail* self, const gchar* value);
const gchar* corvane_interface_intelli_sense_member_detail_get_signature(CorvaneInterfaceIntelliSenseMemberDetail* self);
void corvane_interface_intelli_sense_member_detail_set_signature(CorvaneInterfaceIntelliSenseMemberDetail* self, const gchar* value);
const gchar* corvane_interface_intelli_sense_member_detail_get_comment(CorvaneInterfaceIntelliSenseMemberDetail* self);
void corvane_interface_intelli_sense_member_detail_set_comment(CorvaneInterfaceIntelliSenseMemberDetail* self, const gchar* value);

G_END_DECLS
