// The record of owned cells against a plain grid of flags, over marks that cross its words, clears
// and enough scrolls to wrap its ring of rows several times.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "pc/bios/owned_cells.h"

namespace vuepage::testing {
namespace {

using pc::bios::OwnedCells;
using pc::bios::Span;

struct Model {
  Model(int rows, int width)
      : columns(width), cells(static_cast<size_t>(rows), std::vector<bool>(width)) {}
  void Mark(int row, Span span) {
    for (int column = span.begin; column < span.end; ++column) {
      cells[static_cast<size_t>(row)][static_cast<size_t>(column)] = true;
    }
  }
  void ScrollUp() {
    cells.erase(cells.begin());
    cells.emplace_back(static_cast<size_t>(columns), true);
  }
  int columns;
  std::vector<std::vector<bool>> cells;
};

void ExpectSame(const OwnedCells& record, const Model& model, int step) {
  for (size_t row = 0; row < model.cells.size(); ++row) {
    for (size_t column = 0; column < model.cells[row].size(); ++column) {
      ASSERT_EQ(record.Owned(static_cast<int>(row), static_cast<int>(column)),
                model.cells[row][column])
          << "step " << step << ", row " << row << ", column " << column;
    }
  }
}

// One random step, the same on the record and on the model: mostly marks, then scrolls, now
// and then a clear or a whole screen marked.
void RandomStep(OwnedCells& record, Model& model, std::minstd_rand& random, int rows) {
  const int columns = model.columns;
  auto choice = random() % 100;
  if (choice < 70) {
    int row = static_cast<int>(random() % static_cast<unsigned>(rows));
    auto begin = static_cast<uint8_t>(random() % static_cast<unsigned>(columns));
    auto end = static_cast<uint8_t>(begin + random() % static_cast<unsigned>(columns - begin + 1));
    record.Mark(row, Span{begin, end});
    model.Mark(row, Span{begin, end});
  } else if (choice < 95) {
    record.ScrollUp(columns);
    model.ScrollUp();
  } else if (choice < 98) {
    record.Clear();
    model = Model(rows, columns);
  } else {
    record.MarkAll(columns);
    for (int row = 0; row < rows; ++row) model.Mark(row, Span{0, static_cast<uint8_t>(columns)});
  }
}

TEST(OwnedCells, AgreesWithAGridOfFlags) {
  struct Case {
    const char* name;
    int rows;
    int columns;
  };
  const Case cases[] = {{"one_row", 1, 80}, {"screen", 25, 80}, {"widest", 7, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::minstd_rand random(7);
    OwnedCells record(c.rows);
    Model model(c.rows, c.columns);
    for (int step = 0; step < 2000; ++step) {
      RandomStep(record, model, random, c.rows);
      ExpectSame(record, model, step);
      if (::testing::Test::HasFatalFailure()) return;
    }
    OwnedCells copy = record;
    ExpectSame(copy, model, -1);
  }
}

}  // namespace
}  // namespace vuepage::testing
