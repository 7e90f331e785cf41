#pragma once

#include <gee.h>
#include "Brennic/Transform/itransform.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_TRANSFORM_TYPE_TRANSFER (corvane_brennic_transform_transfer_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicTransformTransfer, corvane_brennic_transform_transfer, CORVANE_BRENNIC_TRANSFORM, TRANSFER, GObject)

// The data transfer engine (an ITransform). It keeps the live options map it is built on and reads
// it when it runs: the source and target databases and schemas ("OPTION|SOURCE|DATABASE", ...), the
// option switches ("OPTION|RESULT|<name>") and the objects chosen (kind|"schema"."name"|MODE, with
// NAME, FIELDS, RECORDS, BATCH and VIEW2TABLE read only for an object in advanced mode, MODE "true").
//
// A run opens a connection of its own to each profile, on the chosen databases, reads the source
// inside one read-only REPEATABLE READ transaction and moves rows by COPY out of the source and COPY
// into the target, never holding more than a buffer of rows. Functions come first, then tables and
// views; foreign keys are added once every table has its rows. With "TRANSACTION" an object's drop,
// create and rows are one target transaction, so an object that fails leaves its target as it was.
// A row filter must be one boolean expression: it is checked with the single-statement protocol
// inside the read-only transaction before any row moves, and refused otherwise.
CorvaneBrennicTransformTransfer* corvane_brennic_transform_transfer_new(GeeHashMap* options);

G_END_DECLS
