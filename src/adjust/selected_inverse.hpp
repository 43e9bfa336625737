#pragma once

// Entries of the inverse of a sparse symmetric matrix A = L D L^T, from its factor, without
// forming the inverse: the Takahashi recurrences give every entry of Z = A^-1 that stands in
// the pattern of L + L^T (the factor's pattern), working from the last column back:
//
//   Z(j,i) = -sum over k in column i of L of L(k,i) Z(k,j)      for j in column i of L
//   Z(i,i) = 1 / D(i) - sum over k in column i of L of L(k,i) Z(k,i)
//
// Each sum reads only entries of the pattern, because the rows of one column of L are joined
// to each other in it. An entry of A that is not structurally zero lies in the pattern, so
// the covariance of any two unknowns observed together is among them.

#include <Eigen/SparseCore>
#include <cstddef>
#include <functional>
#include <vector>

#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {
namespace adjust {

class SelectedInverse {
 public:
  // `lower`: the strictly lower part of the unit lower factor L (column-major), `d` the
  // diagonal D. `safePoint` is called every so many columns of a long run.
  SelectedInverse(const Eigen::SparseMatrix<double>& lower, const Eigen::VectorXd& d,
                  const std::function<void()>& safePoint);

  // Z(i,j) for i and j of the factor's pattern (or i == j). An entry outside it raises
  // ArithmeticFault, as no caller asks for one.
  double at(int i, int j) const;

 private:
  // The place of row `row` in column `col` of the pattern (row > col), or -1.
  std::ptrdiff_t find(int row, int col) const;

  std::vector<std::ptrdiff_t> start_;  // column c: start_[c] up to start_[c + 1]
  std::vector<int> rows_;              // ascending within a column
  std::vector<double> lower_;          // L at each place
  std::vector<double> inverse_;        // Z at each place
  std::vector<double> diagonal_;       // Z(i,i)
};

}  // namespace adjust
}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
