#include "adjust/selected_inverse.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

#include "core/errors.hpp"
#include "core/precision.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS::adjust {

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

  for (int i = n - 1; i >= 0; --i) {
    if (i % kColumnsBetweenSafePoints == 0) safePoint();
    const auto first = start_[static_cast<std::size_t>(i)];
    const auto last = start_[static_cast<std::size_t>(i) + 1];
    // Z(j,i) for each row j of column i, from the entries of later columns already known.
    for (auto pj = first; pj < last; ++pj) {
      const int j = rows_[static_cast<std::size_t>(pj)];
      double sum = 0;
      for (auto pk = first; pk < last; ++pk)
        sum += lower_[static_cast<std::size_t>(pk)] * at(rows_[static_cast<std::size_t>(pk)], j);
      inverse_[static_cast<std::size_t>(pj)] = -sum;
    }
    double sum = 0;
    for (auto pk = first; pk < last; ++pk)
      sum += lower_[static_cast<std::size_t>(pk)] * inverse_[static_cast<std::size_t>(pk)];
    diagonal_[static_cast<std::size_t>(i)] = 1 / d[i] - sum;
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

}  // namespace korvelin::inline KORVELIN_PRECISION_NS::adjust
