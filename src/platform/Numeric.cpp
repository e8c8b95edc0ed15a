#include "platform/Numeric.h"

#include <cmath>

namespace qhs::num {

double round1(double x)
{
    if (!std::isfinite(x))
        return x;
    const double y = std::fabs(x) * 10.0;
    double whole = std::floor(y);
    const double frac = y - whole;
    // A decimal half reaches us as 0.4999999... or 0.5000...1 after the
    // multiplication; treat anything within a few ulps of .5 as the half.
    const double tol = 1e-9 * std::max(1.0, y);
    if (frac >= 0.5 - tol)
        whole += 1.0;
    const double r = whole / 10.0;
    return x < 0 ? -r : r;
}

long long roundHalfEven(double x)
{
    return static_cast<long long>(std::nearbyint(x));
}

}  // namespace qhs::num
