#include "traverse/traverse.hpp"

#include <algorithm>

namespace korvelin::inline KORVELIN_PRECISION_NS {

bool Traverse::acceptsEndPoint(int p) const {
  if (p == start || p == closing) return false;
  return std::none_of(courses.begin(), courses.end(),
                      [p](const Course& c) { return c.endPoint == p; });
}

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
