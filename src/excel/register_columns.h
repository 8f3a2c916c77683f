// Where the register's eleven values go in the table "ZUGFERD". People shape their register to
// their work: they put columns of their own between ours, move ours about, rename or delete them.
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
  // The values that have no column and are not written, by their index in the row, in order.
  std::vector<std::size_t> missing;

  // One run over the table's whole width: the new row's range takes the values as it is.
  bool fills_whole_row() const {
    return runs.size() == 1 && runs.front().first == 0 &&
           runs.front().values.size() == table_columns;
  }
  bool has_column(std::size_t value) const;
  bool operator==(const RegisterColumns&) const = default;
};

// The columns for a table with these column names, left to right:
// - all eleven header texts there: each value under its own, wherever that is;
// - otherwise, where each of our header texts that the table holds stands in its own column by
//   position (one renamed in place, or none of ours at all): by position from the table's first
//   column, as many values as it has columns;
// - otherwise (one of ours deleted, moved or with a column of the user's before it): each value
//   whose header is there goes under it, and the others are not written.
// A name found twice (they can differ only by blanks around them) counts where it is exact.
RegisterColumns register_columns(const std::vector<std::string>& names);

// Whether a column name names this header: blanks around it and the case of letters do not
// count, as a user typing "datum " or "WÄHRUNG" means ours.
bool names_header(std::string_view name, std::string_view header);

// A run's cells in A1 style relative to the row's first cell ("C1:E1"), for Range.Range.
std::string relative_address(const ColumnRun& run);
