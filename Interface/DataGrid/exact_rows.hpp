// The rows the grid copies, in a clipboard format of its own beside the plain text (C++ only,
// internal). The text copy is written for other programs, and the grid's paste cannot tell from it
// NULL from the empty text, JSON from its escaped text, bytes from their hexadecimal text, nor which
// of two equal wall-clock times a moment was; this format carries every value whole (its kind, its
// exact text, its bytes, its instant and zone), so that rows copied in a grid of this program and
// pasted into one land equal.
//
// A JSON document: {"rows": [[cell, ...], ...]}, a cell being null (SQL NULL) or an object with the
// value's kind "k" and one of "t" (its text), "x" (its bytes in hexadecimal), "us", "off" and "zone"
// (a moment: microseconds since the Unix epoch, the offset of its zone in seconds, whether that zone
// is part of the value) or "span" (a time span in microseconds). What is read from the clipboard is
// outside input: bounded in size, read by the guarded JSON reader, and taken only when every cell
// is whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glib.h>

#include "Common/ref.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/value_object.hpp"

namespace corvane::quillet::grid::exact {

// The clipboard's mime type of the format.
inline constexpr const char* kMimeType = "application/x-corvane-grid-rows+json";
// The largest text of the format written or read.
inline constexpr gsize kMaxBytes = 64 * 1024 * 1024;

using Values = std::vector<Ref<CorvaneProvidersContractsValueObject>>;

// The rows of `model` at the model positions `rows`, every column in order; "" when the format cannot
// hold them (a text that is not UTF-8, more than kMaxBytes). Rows still stored as the server's text
// are read without being made into rows of the table.
std::string write(CorvaneProvidersContractsTableModel* model, const std::vector<guint>& rows);

// The rows of a text of the format: one list of new values per row (a ValueNull for NULL). False with
// `error` set when the text is not one whole text of the format.
bool read(std::string_view text, std::vector<Values>& rows, GError** error);

}  // namespace corvane::quillet::grid::exact
