#pragma once
// Rounding rules of the figures.

namespace qhs::num {

// One decimal, halves away from zero, judged on the decimal the value stands
// for: 84.95 -> 85.0, -84.95 -> -85.0, 1.15 -> 1.2 (although 1.15 is stored as
// 1.149999...). Used for sound levels and WBGT figures.
double round1(double x);

// Whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
long long roundHalfEven(double x);

}  // namespace qhs::num
