// Where the register's eleven values go in the table "ZUGFERD". People shape their register to
// their work: they put columns of their own between ours, move ours about or rename them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Adjacent table columns that get values of the row, one Range.Value each.
struct ColumnRun {
  std::size_t first = 0;            // the table column of its first cell, 0 for the leftmost
  std::vector<std::size_t> values;  // per column from there on: the value's index in the row

  bool operator==(const ColumnRun&) const = default;
};

struct RegisterColumns {
  std::size_t table_columns = 0;
  std::vector<ColumnRun> runs;  // left to right; columns outside them are the user's

  // One run over the table's whole width: the new row's range takes the values as it is.
  bool fills_whole_row() const {
    return runs.size() == 1 && runs.front().first == 0 &&
           runs.front().values.size() == table_columns;
  }
  bool operator==(const RegisterColumns&) const = default;
};

// The columns for a table with these header texts, left to right. When all eleven header texts
// of the register are there, each value goes under its own, wherever that is; the user's columns
// get nothing. Otherwise (a header renamed or deleted) the values go by position from the table's
// first column, as many as it has columns.
RegisterColumns register_columns(const std::vector<std::string>& headers);

// By position, for a table whose header texts are unknown.
RegisterColumns columns_by_position(std::size_t table_columns);

// Whether a header cell names this header: blanks around it and the case of letters do not
// count, as a user typing "datum " or "WÄHRUNG" means ours.
bool names_header(std::string_view cell, std::string_view header);

// A run's cells in A1 style relative to the row's first cell ("C1:E1"), for Range.Range.
std::string relative_address(const ColumnRun& run);
