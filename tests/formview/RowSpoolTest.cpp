// The sheet's spool gives back every row as it was added, whatever its
// runs: single pixels, pairs, runs just long enough to be coded as runs,
// runs at either end and rows of one pixel, with many rows after one
// another and the pieces written to the file between them.
#include "formview/RowSpool.h"

#include <cstdint>
#include <random>
#include <vector>

#include "FormviewSupport.h"
#include "formview/FormLoader.h"

using namespace formviewtest;

namespace {

using TRow = std::vector<std::uint32_t>;

TEST(RowSpoolTest, RowsComeBackAsTheyWereAdded) {
  TScratch scratch;
  const std::uint32_t a = 0xFF102030u, b = 0x00FFFFFFu, c = 0x80000001u;
  std::vector<TRow> rows = {{a},
                            {a, a},
                            {a, a, a},
                            {a, b},
                            {a, a, b, b, b, c},
                            {c, c, c, c, a, b, a, b, a},
                            {a, b, b, a, a, a, b, b, c, c, c},
                            TRow(32767, b)};
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    // Rows of a few colours in short runs, long enough together that the
    // spool writes pieces of its file between them.
    TRow row(1 + random() % 700);
    for (std::size_t x = 0; x < row.size(); ++x)
      row[x] =
          x > 0 && random() % 3 != 0 ? row[x - 1] : static_cast<std::uint32_t>(random() % 4) * a;
    rows.push_back(row);
  }
  formview::TRowSpool spool(scratch.Path().string());
  const std::uint64_t first = spool.End();
  for (const TRow& row : rows)
    spool.Add(row.data(), static_cast<int>(row.size()));
  // Nothing of the spool is left in the folder: its file has no name.
  EXPECT_EQ(scratch.Files(), std::vector<std::string>{});
  std::uint64_t place = first;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    TRow back(rows[i].size(), 0x12345678u);
    spool.Read(place, back.data(), static_cast<int>(back.size()));
    ASSERT_EQ(back, rows[i]) << "row " << i;
  }
  EXPECT_EQ(place, spool.End());
  // A row read with another width than it was added with is refused.
  place = first;
  TRow wrong(2);
  EXPECT_THROW(spool.Read(place, wrong.data(), 2), formview::EToolError);
}

}  // namespace
