#include "decoder/channel_conversions.h"

#include <cmath>

#include "decoder/digits.h"

namespace selvano {

namespace {

struct SteinhartHart {
    double a;
    double b;
    double c;
};

// The coefficients are formed as mantissa times a power of ten, as the satellite team
// published them; a single decimal literal can differ from this in the last bit.
const SteinhartHart& Coefficients() {
    static const SteinhartHart coefficients{
        8.91304 * std::pow(10.0, -4),
        2.04041 * std::pow(10.0, -4),
        7.4 * std::pow(10.0, -8),
    };
    return coefficients;
}

std::optional<double> Divide(double numerator, double denominator) {
    if (denominator == 0.0) {
        return std::nullopt;
    }
    const double quotient = numerator / denominator;
    if (!std::isfinite(quotient)) {
        return std::nullopt;
    }
    return quotient;
}

}  // namespace

std::optional<double> DecimalDigit(std::string_view field) {
    if (field.size() != 1 || !IsDecimalDigit(field[0])) {
        return std::nullopt;
    }
    return static_cast<double>(field[0] - '0');
}

double BatteryVoltage(double x) {
    return x / 51.0;
}

double BatteryCurrent(double x) {
    return (1000.0 * (5.0 / 6.0)) * ((x / 51.0) - 2.5);
}

std::optional<double> ThermistorResistance(double x) {
    const double dividerOhms = std::pow(10.0, 5);
    return Divide((-1.0 * dividerOhms) * x, x - 255.0);
}

std::optional<double> ThermistorTemperature(double ohms) {
    if (!(ohms > 0.0)) {
        return std::nullopt;
    }
    const SteinhartHart& k = Coefficients();
    const double l = std::log(ohms);
    const auto inverse = Divide(1.0, (k.a + k.b * l) + k.c * std::pow(l, 3));
    if (!inverse) {
        return std::nullopt;
    }
    return *inverse - 273.15;
}

}  // namespace selvano
