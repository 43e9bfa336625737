#include "adjust/selected_inverse.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

#include "core/errors.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {
namespace adjust {

namespace {

constexpr int kColumnsBetweenSafePoints = 64;

}  // namespace

SelectedInverse::SelectedInverse(const Eigen::SparseMatrix<double>& lower, const Eigen::VectorXd& d,
                                 const std::function<void()>& safePoint) {
  const auto n = static_cast<int>(d.size());
  start_.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int c = 0; c < n; ++c) {
    std::vector<std::pair<int, double>> column;
    for (Eigen::SparseMatrix<double>::InnerIterator it(lower, c); it; ++it) {
      if (it.row() > c) column.emplace_back(static_cast<int>(it.row()), it.value());
    }
    std::sort(column.begin(), column.end());
    for (const auto& [row, value] : column) {
      rows_.push_back(row);
      lower_.push_back(value);
    }
    start_[static_cast<std::size_t>(c) + 1] = static_cast<std::ptrdiff_t>(rows_.size());
  }
  inverse_.assign(rows_.size(), 0);
  diagonal_.assign(static_cast<std::size_t>(n), 0);

  // The rows of the column being worked, each with its place in the column (-1: not one).
  std::vector<std::ptrdiff_t> place(static_cast<std::size_t>(n), -1);
  std::vector<double> sum;
  for (int i = n - 1; i >= 0; --i) {
    if (i % kColumnsBetweenSafePoints == 0) safePoint();
    const auto first = start_[static_cast<std::size_t>(i)];
    const auto last = start_[static_cast<std::size_t>(i) + 1];
    const auto count = static_cast<std::size_t>(last - first);
    // sum[a] = sum over b of L(r_b,i) Z(r_b,r_a), the r the rows of column i. Each pair of
    // those rows q > c stands once in the pattern, in column c, and serves both sums it
    // belongs to; so column i needs one pass over the columns of its rows, and no search.
    sum.assign(count, 0);
    for (std::size_t a = 0; a < count; ++a) {
      const auto pa = static_cast<std::size_t>(first) + a;
      place[static_cast<std::size_t>(rows_[pa])] = static_cast<std::ptrdiff_t>(a);
      sum[a] = lower_[pa] * diagonal_[static_cast<std::size_t>(rows_[pa])];
    }
    for (std::size_t b = 0; b < count; ++b) {
      const auto pb = static_cast<std::size_t>(first) + b;
      const auto c = static_cast<std::size_t>(rows_[pb]);
      for (auto p = start_[c]; p < start_[c + 1]; ++p) {
        const std::ptrdiff_t a =
            place[static_cast<std::size_t>(rows_[static_cast<std::size_t>(p)])];
        if (a < 0) continue;
        const double z = inverse_[static_cast<std::size_t>(p)];
        sum[static_cast<std::size_t>(a)] += lower_[pb] * z;
        sum[b] += lower_[static_cast<std::size_t>(first) + static_cast<std::size_t>(a)] * z;
      }
    }
    double diagonal = 1 / d[i];
    for (std::size_t a = 0; a < count; ++a) {
      const auto pa = static_cast<std::size_t>(first) + a;
      inverse_[pa] = -sum[a];
      diagonal += lower_[pa] * sum[a];
      place[static_cast<std::size_t>(rows_[pa])] = -1;
    }
    diagonal_[static_cast<std::size_t>(i)] = diagonal;
  }
}

std::ptrdiff_t SelectedInverse::find(int row, int col) const {
  const auto begin = rows_.begin() + start_[static_cast<std::size_t>(col)];
  const auto end = rows_.begin() + start_[static_cast<std::size_t>(col) + 1];
  const auto it = std::lower_bound(begin, end, row);
  if (it == end || *it != row) return -1;
  return it - rows_.begin();
}

double SelectedInverse::at(int i, int j) const {
  if (i == j) return diagonal_[static_cast<std::size_t>(i)];
  const std::ptrdiff_t place = find(std::max(i, j), std::min(i, j));
  if (place < 0) throw ArithmeticFault{};
  return inverse_[static_cast<std::size_t>(place)];
}

}  // namespace adjust
}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
