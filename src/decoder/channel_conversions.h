// The arithmetic that turns field readings into channel values. A conversion that cannot
// be computed (a letter where a digit belongs, a division by zero, the logarithm of zero)
// yields nothing, and the caller stores nothing.
#pragma once

#include <optional>
#include <string_view>

namespace selvano {

// '0'..'9' as its value; any other text fails.
std::optional<double> DecimalDigit(std::string_view field);

// Battery voltage in volts from the 8-bit reading.
double BatteryVoltage(double x);

// Battery current in milliamperes from the 8-bit reading.
double BatteryCurrent(double x);

// Thermistor resistance in ohms of the divider with a 100 kOhm resistor; fails at the
// full-scale reading 255.
std::optional<double> ThermistorResistance(double x);

// Steinhart-Hart temperature in degrees Celsius; fails for a resistance of 0 or less.
std::optional<double> ThermistorTemperature(double ohms);

}  // namespace selvano
