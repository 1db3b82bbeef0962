/*
 * Builds and runs an SGP4 orbit model from a two-line element set. Create checks the elements,
 * converts the given mean motion to Brouwer's, and stores gravity and drag coefficients; for
 * periods of 225 minutes or more it also works out lunar-solar coefficients and, near one- or
 * half-day resonance, resonance terms, and it ends by checking the epoch itself propagates.
 * Propagate takes minutes from the epoch and applies the secular and drag updates,
 * IntegrateResonance and ApplyDeepSpacePeriodics for deep-space orbits, the long-period terms,
 * Kepler's equation and the short-period terms, in that order. Distances are in earth radii and
 * times in minutes until the result is scaled to km and km/s.
 */
#include "orbit/sgp4.h"

#include <cmath>
#include <numbers>

namespace selvano::orbit {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kTwoThirds = 2.0 / 3.0;
// Turns degrees into radians: 90 degrees become pi/2.
constexpr double kDegree = kPi / 180;
constexpr double kMinutesPerDay = 1440;
// Radians a minute per revolution a day.
constexpr double kRevPerDay = kMinutesPerDay / kTwoPi;
// Days from 1949-12-31 0h, the model's day count, to the Julian date count.
constexpr double kJulianDate1950 = 2433281.5;
// Guards the divisions by (1 + cos i) for an orbit near 180 degrees of inclination.
constexpr double kNearRetrograde = 1.5e-12;

// Lunar and solar constants of the deep-space part.
constexpr double kZns = 1.19459e-5;
// kZes and kZel enter ApplyDeepSpacePeriodics as zf = zm + 2 e sin zm and scale the sl4/sgh4 and
// xl4/xgh4 coefficients; kZns and kZnl are the per-minute rates added to zmos_ and zmol_ there.
constexpr double kZes = 0.01675;
constexpr double kZnl = 1.5835218e-4;
constexpr double kZel = 0.05490;
// Earth's rotation in radians a minute.
constexpr double kRotationPerMinute = 4.37526908801129966e-3;

using Failure = Unexpected<std::string>;

// What the lunar-solar set-up works out at epoch, for the secular rates and periodics.
struct DeepSpaceCommon {
    // The loop in Create runs twice and overwrites s1..s7 and z1..z33; the sun's values are copied
    // into the ss and sz fields after the first run, so those hold the sun's terms and the
    // unprefixed ones the moon's.
    double snodm, cnodm, sinim, cosim, sinomm, cosomm, day, em, emsq, gam, rtemsq;
    double s1, s2, s3, s4, s5, s6, s7, ss1, ss2, ss3, ss4, ss5, ss6, ss7;
    double sz1, sz2, sz3, sz11, sz12, sz13, sz21, sz22, sz23, sz31, sz32, sz33;
    double z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
    double nm;
};

}  // namespace

// xke is sqrt(mu / radius cubed) per minute, the mean-motion unit when distances are in earth
// radii: about 0.07437 for these constants.
GravityModel Wgs72Gravity() {
    GravityModel model{};
    model.mu = 398600.8;
    model.radiusKm = 6378.135;
    model.xke = 60.0 / std::sqrt(model.radiusKm * model.radiusKm * model.radiusKm / model.mu);
    model.j2 = 0.001082616;
    model.j3 = -0.00000253881;
    model.j4 = -0.00000165597;
    return model;
}

double GreenwichSiderealTime(double julianDateUt1) {
    const double tut1 = (julianDateUt1 - 2451545.0) / 36525.0;
    double seconds = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 +
                     (876600.0 * 3600 + 8640184.812866) * tut1 + 67310.54841;
    // 240 seconds of time to a degree.
    double angle = std::fmod(seconds * kDegree / 240.0, kTwoPi);
    // std::fmod keeps the sign of its argument, so dates before 2451545.0 can give a negative
    // angle; adding 2 pi puts every result in [0, 2 pi).
    if (angle < 0) {
        angle += kTwoPi;
    }
    return angle;
}

// Order matters: the finiteness checks must come before any arithmetic, the coefficient set-up
// reads fields of model assigned earlier, and the deep-space block reads mdot_, argpdot_, nodedot_
// and gsto_, so it must follow them.
Expected<Sgp4, std::string> Sgp4::Create(const TwoLineElements& set) {
    // Every input is checked here, so the tests that follow only need to handle finite numbers.
    for (const double value :
         {set.bstar, set.eccentricity, set.inclinationDeg, set.raanDeg, set.argPerigeeDeg,
          set.meanAnomalyDeg, set.meanMotionRevPerDay, set.epochJulianDate}) {
        if (!std::isfinite(value)) {
            return Failure("the element set holds a value that is not a number");
        }
    }
    // Written as !(...) so any case outside [0, 1) fails; an eccentricity of 1 or more has no
    // elliptic orbit for Kepler's equation.
    if (!(set.eccentricity >= 0 && set.eccentricity < 1)) {
        return Failure("the eccentricity must be at least 0 and below 1 for an orbit");
    }
    if (!(set.meanMotionRevPerDay > 0)) {
        return Failure("the mean motion must be more than 0 revolutions a day");
    }

    // gravity_ is set before g is bound to it, so all later terms use this model's constants.
    Sgp4 model;
    model.gravity_ = Wgs72Gravity();
    const GravityModel& g = model.gravity_;
    const double radius = g.radiusKm;
    const double j2 = g.j2;
    const double j4 = g.j4;
    const double j3oj2 = g.j3 / g.j2;

    // Element epoch as days of the model's own count: a Julian date of 2433281.5 gives 0.
    model.epochDays1950_ = set.epochJulianDate - kJulianDate1950;
    model.bstar_ = set.bstar;
    model.ecco_ = set.eccentricity;
    model.argpo_ = set.argPerigeeDeg * kDegree;
    model.inclo_ = set.inclinationDeg * kDegree;
    model.mo_ = set.meanAnomalyDeg * kDegree;
    // Radians a minute: 15 revolutions a day give about 0.0654.
    model.noKozai_ = set.meanMotionRevPerDay / kRevPerDay;
    model.nodeo_ = set.raanDeg * kDegree;

    // The mean motion as given is Kozai's; the model works with Brouwer's.
    const double ss = 78.0 / radius + 1.0;
    // ss and qzms2t hold the density reference heights, in km, turned into earth radii, ss counted
    // from the earth's centre; a low perigee replaces them below.
    const double qzms2t = std::pow((120.0 - 78.0) / radius, 4);
    const double ecco = model.ecco_;
    const double eccsq = ecco * ecco;
    const double omeosq = 1.0 - eccsq;
    const double rteosq = std::sqrt(omeosq);
    const double cosio = std::cos(model.inclo_);
    const double cosio2 = cosio * cosio;
    // Kepler's third law in these units, a = (xke / n)^(2/3): 0.0654 rad/min gives about 1.089
    // earth radii, some 6945 km. del is then found twice, the second time from the corrected axis
    // adel, before it divides the mean motion.
    const double ak = std::pow(g.xke / model.noKozai_, kTwoThirds);
    const double d1 = 0.75 * j2 * (3.0 * cosio2 - 1.0) / (rteosq * omeosq);
    double del = d1 / (ak * ak);
    const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
    del = d1 / (adel * adel);
    model.noUnkozai_ = model.noKozai_ / (1.0 + del);
    const double no = model.noUnkozai_;
    const double ao = std::pow(g.xke / no, kTwoThirds);
    const double sinio = std::sin(model.inclo_);
    const double po = ao * omeosq;
    const double con42 = 1.0 - 5.0 * cosio2;
    model.con41_ = -con42 - cosio2 - cosio2;
    const double posq = po * po;
    // Perigee radius in earth radii; perigeeKm below turns it into a height above the surface.
    const double rp = ao * (1.0 - ecco);
    // Adding kJulianDate1950 back gives the epoch's Julian date, so gsto_ is the earth's angle at
    // epoch, used by the resonance terms.
    model.gsto_ = GreenwichSiderealTime(model.epochDays1950_ + kJulianDate1950);
    // The check comes after the conversion because del can drive the Brouwer motion to zero or
    // below, or ao can overflow for a tiny motion; either would poison every coefficient below.
    if (!(no > 0) || !std::isfinite(ao)) {
        return Failure("the mean motion is too small for an earth orbit");
    }

    // A perigee height under 220 km marks the orbit simplified, which skips the higher-order drag
    // terms d2_ to t5cof_ below and the extra terms in Propagate.
    model.simplified_ = rp < 220.0 / radius + 1.0;
    // The atmosphere's density reference height follows a low perigee down.
    double sfour = ss;
    double qzms24 = qzms2t;
    const double perigeeKm = (rp - 1.0) * radius;
    // Under 156 km the reference height follows the perigee down to 78 km below it, but no lower
    // than 20 km: a perigee of 120 km gives sfour of 42 km, so qzms24 is ((120 - 42) / radius)^4;
    // one of 90 km gives 20 km.
    if (perigeeKm < 156.0) {
        sfour = perigeeKm < 98.0 ? 20.0 : perigeeKm - 78.0;
        qzms24 = std::pow((120.0 - sfour) / radius, 4);
        sfour = sfour / radius + 1.0;
    }
    const double pinvsq = 1.0 / posq;
    // Divides by the axis above the reference height; eta_ and all drag coefficients below depend
    // on it.
    const double tsi = 1.0 / (ao - sfour);
    model.eta_ = ao * ecco * tsi;
    const double eta = model.eta_;
    const double etasq = eta * eta;
    const double eeta = ecco * eta;
    // fabs keeps psisq positive so the pow(psisq, 3.5) below stays defined even when eta exceeds
    // 1.
    const double psisq = std::fabs(1.0 - etasq);
    const double coef = qzms24 * std::pow(tsi, 4);
    const double coef1 = coef / std::pow(psisq, 3.5);
    const double cc2 =
        coef1 * no *
        (ao * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
         0.375 * j2 * tsi / psisq * model.con41_ * (8.0 + 3.0 * etasq * (8.0 + etasq)));
    model.cc1_ = model.bstar_ * cc2;
    double cc3 = 0.0;
    // cc3 divides by the eccentricity, so for ecco up to 1e-4 it stays 0, which also makes omgcof_
    // 0.
    if (ecco > 1.0e-4) {
        cc3 = -2.0 * coef * tsi * j3oj2 * no * sinio / ecco;
    }
    model.x1mth2_ = 1.0 - cosio2;
    model.cc4_ = 2.0 * no * coef1 * ao * omeosq *
                 (eta * (2.0 + 0.5 * etasq) + ecco * (0.5 + 2.0 * etasq) -
                  j2 * tsi / (ao * psisq) *
                      (-3.0 * model.con41_ * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
                       0.75 * model.x1mth2_ * (2.0 * etasq - eeta * (1.0 + etasq)) *
                           std::cos(2.0 * model.argpo_)));
    model.cc5_ = 2.0 * coef1 * ao * omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);
    const double cosio4 = cosio2 * cosio2;
    const double temp1 = 1.5 * j2 * pinvsq * no;
    const double temp2 = 0.5 * temp1 * j2 * pinvsq;
    const double temp3 = -0.46875 * j4 * pinvsq * pinvsq * no;
    model.mdot_ = no + 0.5 * temp1 * rteosq * model.con41_ +
                  0.0625 * temp2 * rteosq * (13.0 - 78.0 * cosio2 + 137.0 * cosio4);
    model.argpdot_ = -0.5 * temp1 * con42 +
                     0.0625 * temp2 * (7.0 - 114.0 * cosio2 + 395.0 * cosio4) +
                     temp3 * (3.0 - 36.0 * cosio2 + 49.0 * cosio4);
    const double xhdot1 = -temp1 * cosio;
    model.nodedot_ =
        xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * cosio2) + 2.0 * temp3 * (3.0 - 7.0 * cosio2)) * cosio;
    const double xpidot = model.argpdot_ + model.nodedot_;
    model.omgcof_ = model.bstar_ * cc3 * std::cos(model.argpo_);
    // xmcof_ divides by eeta, which is ecco times eta, so it is only set above the same
    // eccentricity bound.
    if (ecco > 1.0e-4) {
        model.xmcof_ = -kTwoThirds * coef * model.bstar_ / eeta;
    }
    model.nodecf_ = 3.5 * omeosq * xhdot1 * model.cc1_;
    model.t2cof_ = 1.5 * model.cc1_;
    // For an inclination near 180 degrees cosio is near -1; the denominator is then held at
    // 1.5e-12 instead of reaching zero, so xlcof_ stays finite.
    const double onePlusCos =
        std::fabs(cosio + 1.0) > kNearRetrograde ? 1.0 + cosio : kNearRetrograde;
    model.xlcof_ = -0.25 * j3oj2 * sinio * (3.0 + 5.0 * cosio) / onePlusCos;
    model.aycof_ = -0.5 * j3oj2 * sinio;
    model.delmo_ = std::pow(1.0 + eta * std::cos(model.mo_), 3);
    model.sinmao_ = std::sin(model.mo_);
    model.x7thm1_ = 7.0 * cosio2 - 1.0;

    // Periods of 225 minutes and more feel the moon and the sun.
    if (kTwoPi / no >= 225.0) {
        // The period 2 pi / no is in minutes: 0.0654 rad/min gives about 96 minutes and stays
        // near-earth, while one revolution a day gives about 1436. Deep-space orbits are also
        // marked simplified, so the near-earth drag terms below are skipped.
        model.deepSpace_ = true;
        model.simplified_ = true;
        DeepSpaceCommon c{};
        {
            // These cosines and sines and c1ss feed the loop's first run, the sun's; the second
            // run uses the angles computed from c.day and c1l.
            constexpr double c1ss = 2.9864797e-6;
            constexpr double c1l = 4.7968065e-7;
            constexpr double zsinis = 0.39785416;
            constexpr double zcosis = 0.91744867;
            constexpr double zcosgs = 0.1945905;
            constexpr double zsings = -0.98088458;

            // Epoch values of the elements, read by both runs of the loop and by the secular block
            // after it.
            c.nm = no;
            c.em = ecco;
            c.snodm = std::sin(model.nodeo_);
            c.cnodm = std::cos(model.nodeo_);
            c.sinomm = std::sin(model.argpo_);
            c.cosomm = std::cos(model.argpo_);
            c.sinim = std::sin(model.inclo_);
            c.cosim = std::cos(model.inclo_);
            c.emsq = c.em * c.em;
            const double betasq = 1.0 - c.emsq;
            c.rtemsq = std::sqrt(betasq);

            // The day count from which the moon's angles, gam, zmol_ and zmos_ are worked out.
            c.day = model.epochDays1950_ + 18261.5;
            const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * c.day, kTwoPi);
            const double stem = std::sin(xnodce);
            const double ctem = std::cos(xnodce);
            const double zcosil = 0.91375164 - 0.03568096 * ctem;
            const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
            const double zsinhl = 0.089683511 * stem / zsinil;
            const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
            c.gam = 5.8351514 + 0.0019443680 * c.day;
            double zx = 0.39785416 * stem / zsinil;
            const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
            // atan2 takes the angle from its sine-like and cosine-like parts, so the quadrant is
            // right; gam and xnodce then shift it into zcosgl and zsingl for the moon's run.
            zx = std::atan2(zx, zy);
            zx = c.gam + zx - xnodce;
            const double zcosgl = std::cos(zx);
            const double zsingl = std::sin(zx);

            // First the sun's terms, then the moon's.
            double zcosg = zcosgs, zsing = zsings, zcosi = zcosis, zsini = zsinis;
            double zcosh = c.cnodm, zsinh = c.snodm, cc = c1ss;
            const double xnoi = 1.0 / c.nm;
            // The first run uses the values set above; at its end it saves its results into the ss
            // and sz fields and switches the angles and cc to the moon's, so the second run leaves
            // the moon's results in s and z.
            for (int body = 1; body <= 2; ++body) {
                const double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
                const double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
                const double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
                const double a8 = zsing * zsini;
                const double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
                const double a10 = zcosg * zsini;
                const double a2 = c.cosim * a7 + c.sinim * a8;
                const double a4 = c.cosim * a9 + c.sinim * a10;
                const double a5 = -c.sinim * a7 + c.cosim * a8;
                const double a6 = -c.sinim * a9 + c.cosim * a10;

                const double x1 = a1 * c.cosomm + a2 * c.sinomm;
                const double x2 = a3 * c.cosomm + a4 * c.sinomm;
                const double x3 = -a1 * c.sinomm + a2 * c.cosomm;
                const double x4 = -a3 * c.sinomm + a4 * c.cosomm;
                const double x5 = a5 * c.sinomm;
                const double x6 = a6 * c.sinomm;
                const double x7 = a5 * c.cosomm;
                const double x8 = a6 * c.cosomm;

                c.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
                c.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
                c.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
                c.z1 = 3.0 * (a1 * a1 + a2 * a2) + c.z31 * c.emsq;
                c.z2 = 6.0 * (a1 * a3 + a2 * a4) + c.z32 * c.emsq;
                c.z3 = 3.0 * (a3 * a3 + a4 * a4) + c.z33 * c.emsq;
                c.z11 = -6.0 * a1 * a5 + c.emsq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
                c.z12 = -6.0 * (a1 * a6 + a3 * a5) +
                        c.emsq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
                c.z13 = -6.0 * a3 * a6 + c.emsq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
                c.z21 = 6.0 * a2 * a5 + c.emsq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
                c.z22 = 6.0 * (a4 * a5 + a2 * a6) +
                        c.emsq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
                c.z23 = 6.0 * a4 * a6 + c.emsq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
                // Reads z31 to z33 computed above, so it must come after them and after z1 to z3
                // are first formed.
                c.z1 = c.z1 + c.z1 + betasq * c.z31;
                c.z2 = c.z2 + c.z2 + betasq * c.z32;
                c.z3 = c.z3 + c.z3 + betasq * c.z33;
                // s3 scales by 1 / nm with the body's cc, and s1, s2 and s4 are derived from it,
                // so it must be set first.
                c.s3 = cc * xnoi;
                c.s2 = -0.5 * c.s3 / c.rtemsq;
                c.s4 = c.s3 * c.rtemsq;
                c.s1 = -15.0 * c.em * c.s4;
                c.s5 = x1 * x3 + x2 * x4;
                c.s6 = x2 * x3 + x1 * x4;
                c.s7 = x2 * x4 - x1 * x3;

                if (body == 1) {
                    c.ss1 = c.s1, c.ss2 = c.s2, c.ss3 = c.s3, c.ss4 = c.s4;
                    c.ss5 = c.s5, c.ss6 = c.s6, c.ss7 = c.s7;
                    c.sz1 = c.z1, c.sz2 = c.z2, c.sz3 = c.z3;
                    c.sz11 = c.z11, c.sz12 = c.z12, c.sz13 = c.z13;
                    c.sz21 = c.z21, c.sz22 = c.z22, c.sz23 = c.z23;
                    c.sz31 = c.z31, c.sz32 = c.z32, c.sz33 = c.z33;
                    zcosg = zcosgl;
                    zsing = zsingl;
                    zcosi = zcosil;
                    zsini = zsinil;
                    zcosh = zcoshl * c.cnodm + zsinhl * c.snodm;
                    zsinh = c.snodm * zcoshl - c.cnodm * zsinhl;
                    cc = c1l;
                }
            }
            // Starting angles for the periodics at epoch; fmod may leave them negative, which the
            // sin and cos in ApplyDeepSpacePeriodics do not mind.
            model.zmol_ = std::fmod(4.7199672 + 0.22997150 * c.day - c.gam, kTwoPi);
            model.zmos_ = std::fmod(6.2565837 + 0.017201977 * c.day, kTwoPi);

            // The sun's periodic coefficients from the ss and sz fields, with kZes; the lines
            // below make the moon's from s and z with kZel. ApplyDeepSpacePeriodics weights each
            // by f2, f3 or sin zf.
            model.se2_ = 2.0 * c.ss1 * c.ss6;
            model.se3_ = 2.0 * c.ss1 * c.ss7;
            model.si2_ = 2.0 * c.ss2 * c.sz12;
            model.si3_ = 2.0 * c.ss2 * (c.sz13 - c.sz11);
            model.sl2_ = -2.0 * c.ss3 * c.sz2;
            model.sl3_ = -2.0 * c.ss3 * (c.sz3 - c.sz1);
            model.sl4_ = -2.0 * c.ss3 * (-21.0 - 9.0 * c.emsq) * kZes;
            model.sgh2_ = 2.0 * c.ss4 * c.sz32;
            model.sgh3_ = 2.0 * c.ss4 * (c.sz33 - c.sz31);
            model.sgh4_ = -18.0 * c.ss4 * kZes;
            model.sh2_ = -2.0 * c.ss2 * c.sz22;
            model.sh3_ = -2.0 * c.ss2 * (c.sz23 - c.sz21);

            model.ee2_ = 2.0 * c.s1 * c.s6;
            model.e3_ = 2.0 * c.s1 * c.s7;
            model.xi2_ = 2.0 * c.s2 * c.z12;
            model.xi3_ = 2.0 * c.s2 * (c.z13 - c.z11);
            model.xl2_ = -2.0 * c.s3 * c.z2;
            model.xl3_ = -2.0 * c.s3 * (c.z3 - c.z1);
            model.xl4_ = -2.0 * c.s3 * (-21.0 - 9.0 * c.emsq) * kZel;
            model.xgh2_ = 2.0 * c.s4 * c.z32;
            model.xgh3_ = 2.0 * c.s4 * (c.z33 - c.z31);
            model.xgh4_ = -18.0 * c.s4 * kZel;
            model.xh2_ = -2.0 * c.s2 * c.z22;
            model.xh3_ = -2.0 * c.s2 * (c.z23 - c.z21);
        }

        // Secular rates from the moon and the sun, and the resonance set-up.
        {
            constexpr double q22 = 1.7891679e-6;
            constexpr double q31 = 2.1460748e-6;
            constexpr double q33 = 2.2123015e-7;
            constexpr double root22 = 1.7891679e-6;
            constexpr double root44 = 7.3636953e-9;
            constexpr double root54 = 2.1765803e-9;
            constexpr double root32 = 3.7393792e-7;
            constexpr double root52 = 1.1428639e-7;
            constexpr double nearEquatorial = 5.2359877e-2;

            const double nm = c.nm;
            double em = c.em;
            double emsq = c.emsq;
            const double inclm = model.inclo_;
            // One revolution a day, 2 pi / 1440 or about 0.00436 rad/min, falls in the first band
            // and gives irez_ 1; two a day, about 0.00873, fall in the second and give 2 only when
            // the eccentricity is at least 0.5. Anything else leaves 0 and no resonance
            // integration.
            model.irez_ = 0;
            if (nm < 0.0052359877 && nm > 0.0034906585) {
                model.irez_ = 1;  // one revolution a day
            }
            if (nm >= 8.26e-3 && nm <= 9.24e-3 && em >= 0.5) {
                model.irez_ = 2;  // half a day, eccentric
            }

            // The sun's secular rates, built with kZns; the moon's, with kZnl, are added to them
            // below to form dedt_, didt_, dmdt_, domdt_ and dnodt_.
            const double ses = c.ss1 * kZns * c.ss5;
            const double sis = c.ss2 * kZns * (c.sz11 + c.sz13);
            const double sls = -kZns * c.ss3 * (c.sz1 + c.sz3 - 14.0 - 6.0 * emsq);
            const double sghs = c.ss4 * kZns * (c.sz31 + c.sz33 - 6.0);
            double shs = -kZns * c.ss2 * (c.sz21 + c.sz23);
            // Within 0.0524 radians, 3 degrees, of 0 or 180 degrees of inclination the node terms
            // are zeroed, since the node is ill defined there and they are divided by sin i below.
            const bool nearlyEquatorial = inclm < nearEquatorial || inclm > kPi - nearEquatorial;
            if (nearlyEquatorial) {
                shs = 0.0;
            }
            // The division is skipped only at exactly zero sine; near-equatorial cases already set
            // shs to 0 above.
            if (c.sinim != 0.0) {
                shs = shs / c.sinim;
            }
            const double sgs = sghs - c.cosim * shs;

            model.dedt_ = ses + c.s1 * kZnl * c.s5;
            model.didt_ = sis + c.s2 * kZnl * (c.z11 + c.z13);
            model.dmdt_ = sls - kZnl * c.s3 * (c.z1 + c.z3 - 14.0 - 6.0 * emsq);
            const double sghl = c.s4 * kZnl * (c.z31 + c.z33 - 6.0);
            double shll = -kZnl * c.s2 * (c.z21 + c.z23);
            if (nearlyEquatorial) {
                shll = 0.0;
            }
            model.domdt_ = sgs + sghl;
            model.dnodt_ = shs;
            // Like shs, the moon's node term is divided by sin i and moves both the node rate and,
            // through cos i / sin i, the perigee rate.
            if (c.sinim != 0.0) {
                model.domdt_ -= c.cosim / c.sinim * shll;
                model.dnodt_ += shll / c.sinim;
            }

            const double theta = std::fmod(model.gsto_, kTwoPi);
            if (model.irez_ != 0) {
                // aonv is (nm / xke)^(2/3), one over the semi-major axis; its powers set the
                // strength of each resonance term.
                const double aonv = std::pow(nm / g.xke, kTwoThirds);
                const double cosim = c.cosim;
                const double sinim = c.sinim;
                // For the half-day case em and emsq are taken from the elements for the g
                // polynomials and set back from c.em afterwards for the one-day case below.
                if (model.irez_ == 2) {
                    const double cosisq = cosim * cosim;
                    em = ecco;
                    emsq = eccsq;
                    const double eoc = em * emsq;
                    const double g201 = -0.306 - (em - 0.64) * 0.440;
                    double g211, g310, g322, g410, g422, g520, g521, g532, g533;
                    // The g polynomials change form with eccentricity: at em = 0.7, g211 to g422
                    // take the second set, g520 the quadratic (0.7 is not above 0.715), and g533,
                    // g521 and g532 the second set (0.7 is not below 0.7).
                    if (em <= 0.65) {
                        g211 = 3.616 - 13.2470 * em + 16.2900 * emsq;
                        g310 = -19.302 + 117.3900 * em - 228.4190 * emsq + 156.5910 * eoc;
                        g322 = -18.9068 + 109.7927 * em - 214.6334 * emsq + 146.5816 * eoc;
                        g410 = -41.122 + 242.6940 * em - 471.0940 * emsq + 313.9530 * eoc;
                        g422 = -146.407 + 841.8800 * em - 1629.014 * emsq + 1083.4350 * eoc;
                        g520 = -532.114 + 3017.977 * em - 5740.032 * emsq + 3708.2760 * eoc;
                    } else {
                        g211 = -72.099 + 331.819 * em - 508.738 * emsq + 266.724 * eoc;
                        g310 = -346.844 + 1582.851 * em - 2415.925 * emsq + 1246.113 * eoc;
                        g322 = -342.585 + 1554.908 * em - 2366.899 * emsq + 1215.972 * eoc;
                        g410 = -1052.797 + 4758.686 * em - 7193.992 * emsq + 3651.957 * eoc;
                        g422 = -3581.690 + 16178.110 * em - 24462.770 * emsq + 12422.520 * eoc;
                        if (em > 0.715) {
                            g520 = -5149.66 + 29936.92 * em - 54087.36 * emsq + 31324.56 * eoc;
                        } else {
                            g520 = 1464.74 - 4664.75 * em + 3763.64 * emsq;
                        }
                    }
                    if (em < 0.7) {
                        g533 = -919.22770 + 4988.6100 * em - 9064.7700 * emsq + 5542.21 * eoc;
                        g521 = -822.71072 + 4568.6173 * em - 8491.4146 * emsq + 5337.524 * eoc;
                        g532 = -853.66600 + 4690.2500 * em - 8624.7700 * emsq + 5341.4 * eoc;
                    } else {
                        g533 = -37995.780 + 161616.52 * em - 229838.20 * emsq + 109377.94 * eoc;
                        g521 = -51752.104 + 218913.95 * em - 309468.16 * emsq + 146349.42 * eoc;
                        g532 = -40023.880 + 170470.89 * em - 242699.48 * emsq + 115605.82 * eoc;
                    }
                    const double sini2 = sinim * sinim;
                    const double f220 = 0.75 * (1.0 + 2.0 * cosim + cosisq);
                    const double f221 = 1.5 * sini2;
                    const double f321 = 1.875 * sinim * (1.0 - 2.0 * cosim - 3.0 * cosisq);
                    const double f322 = -1.875 * sinim * (1.0 + 2.0 * cosim - 3.0 * cosisq);
                    const double f441 = 35.0 * sini2 * f220;
                    const double f442 = 39.3750 * sini2 * sini2;
                    const double f522 = 9.84375 * sinim *
                                        (sini2 * (1.0 - 2.0 * cosim - 5.0 * cosisq) +
                                         0.33333333 * (-2.0 + 4.0 * cosim + 6.0 * cosisq));
                    const double f523 =
                        sinim * (4.92187512 * sini2 * (-2.0 - 4.0 * cosim + 10.0 * cosisq) +
                                 6.56250012 * (1.0 + 2.0 * cosim - 3.0 * cosisq));
                    const double f542 =
                        29.53125 * sinim *
                        (2.0 - 8.0 * cosim + cosisq * (-12.0 + 8.0 * cosim + 10.0 * cosisq));
                    const double f543 =
                        29.53125 * sinim *
                        (-2.0 - 8.0 * cosim + cosisq * (12.0 + 8.0 * cosim - 10.0 * cosisq));
                    // t1 gains a factor of aonv at each stage, so d2201_ and d2211_ scale with
                    // aonv squared, d3210_ and d3222_ with its cube, d4410_ and d4422_ with its
                    // fourth power and the d52 and d54 terms with its fifth.
                    const double xno2 = nm * nm;
                    const double ainv2 = aonv * aonv;
                    double t1 = 3.0 * xno2 * ainv2;
                    double t = t1 * root22;
                    model.d2201_ = t * f220 * g201;
                    model.d2211_ = t * f221 * g211;
                    t1 = t1 * aonv;
                    t = t1 * root32;
                    model.d3210_ = t * f321 * g310;
                    model.d3222_ = t * f322 * g322;
                    t1 = t1 * aonv;
                    t = 2.0 * t1 * root44;
                    model.d4410_ = t * f441 * g410;
                    model.d4422_ = t * f442 * g422;
                    t1 = t1 * aonv;
                    t = t1 * root52;
                    model.d5220_ = t * f522 * g520;
                    model.d5232_ = t * f523 * g532;
                    t = 2.0 * t1 * root54;
                    model.d5421_ = t * f542 * g521;
                    model.d5433_ = t * f543 * g533;
                    // The resonance angle at epoch is M + 2 node - 2 theta; xfact_ is its rate
                    // minus no, so xni + xfact_ in IntegrateResonance starts as that angle's rate.
                    model.xlamo_ =
                        std::fmod(model.mo_ + model.nodeo_ + model.nodeo_ - theta - theta, kTwoPi);
                    model.xfact_ = model.mdot_ + model.dmdt_ +
                                   2.0 * (model.nodedot_ + model.dnodt_ - kRotationPerMinute) - no;
                    em = c.em;
                    emsq = c.emsq;
                }
                // Runs after the half-day block and keys on irez_, so at most one of the two sets
                // is filled.
                if (model.irez_ == 1) {
                    const double g200 = 1.0 + emsq * (-2.5 + 0.8125 * emsq);
                    const double g310 = 1.0 + 2.0 * emsq;
                    const double g300 = 1.0 + emsq * (-6.0 + 6.60937 * emsq);
                    const double f220 = 0.75 * (1.0 + cosim) * (1.0 + cosim);
                    const double f311 =
                        0.9375 * sinim * sinim * (1.0 + 3.0 * cosim) - 0.75 * (1.0 + cosim);
                    double f330 = 1.0 + cosim;
                    f330 = 1.875 * f330 * f330 * f330;
                    // del1_ first holds the shared factor 3 nm^2 aonv^2 that del2_ and del3_ read;
                    // it is overwritten with its own term only after them, so this order must
                    // stay.
                    model.del1_ = 3.0 * nm * nm * aonv * aonv;
                    model.del2_ = 2.0 * model.del1_ * f220 * g200 * q22;
                    model.del3_ = 3.0 * model.del1_ * f330 * g300 * q33 * aonv;
                    model.del1_ = model.del1_ * f311 * g310 * q31 * aonv;
                    // For one revolution a day the angle is M + node + perigee - theta, and xfact_
                    // again is its rate at epoch minus no.
                    model.xlamo_ =
                        std::fmod(model.mo_ + model.nodeo_ + model.argpo_ - theta, kTwoPi);
                    model.xfact_ = model.mdot_ + xpidot - kRotationPerMinute + model.dmdt_ +
                                   model.domdt_ + model.dnodt_ - no;
                }
            }
        }
    }

    // Only orbits not marked simplified, with a perigee at 220 km or more and a period under 225
    // minutes, get the higher-order drag terms used in Propagate.
    if (!model.simplified_) {
        const double cc1sq = model.cc1_ * model.cc1_;
        model.d2_ = 4.0 * ao * tsi * cc1sq;
        const double temp = model.d2_ * tsi * model.cc1_ / 3.0;
        model.d3_ = (17.0 * ao + sfour) * temp;
        model.d4_ = 0.5 * temp * ao * tsi * (221.0 * ao + 31.0 * sfour) * model.cc1_;
        model.t3cof_ = model.d2_ + 2.0 * cc1sq;
        model.t4cof_ = 0.25 * (3.0 * model.d3_ + model.cc1_ * (12.0 * model.d2_ + 10.0 * cc1sq));
        model.t5cof_ =
            0.2 * (3.0 * model.d4_ + 12.0 * model.cc1_ * model.d3_ + 6.0 * model.d2_ * model.d2_ +
                   15.0 * cc1sq * (2.0 * model.d2_ + cc1sq));
    }

    // Propagating to the epoch itself catches elements that already give no orbit, such as a
    // perigee below the surface or an eccentricity pushed out of range; the model's message is
    // passed on.
    if (const auto atEpoch = model.Propagate(0.0); !atEpoch) {
        return Failure("the elements give no orbit at their own epoch: " + atEpoch.error());
    }
    return model;
}

// Adds the sun's and then the moon's periodic terms at t minutes: each body's angle zm advances
// from its epoch value, zf adds the eccentricity correction, and f2, f3 and sin zf weight the
// coefficients from Create. Inclination and eccentricity take their sums directly; the rest go on
// directly or, at low inclination, through the vector form below.
void Sgp4::ApplyDeepSpacePeriodics(double t, double& ep, double& inclp, double& nodep,
                                   double& argpp, double& mp) const {
    double zm = zmos_ + kZns * t;
    double zf = zm + 2.0 * kZes * std::sin(zm);
    double sinzf = std::sin(zf);
    double f2 = 0.5 * sinzf * sinzf - 0.25;
    double f3 = -0.5 * sinzf * std::cos(zf);
    const double ses = se2_ * f2 + se3_ * f3;
    const double sis = si2_ * f2 + si3_ * f3;
    const double sls = sl2_ * f2 + sl3_ * f3 + sl4_ * sinzf;
    const double sghs = sgh2_ * f2 + sgh3_ * f3 + sgh4_ * sinzf;
    const double shs = sh2_ * f2 + sh3_ * f3;
    zm = zmol_ + kZnl * t;
    zf = zm + 2.0 * kZel * std::sin(zm);
    sinzf = std::sin(zf);
    f2 = 0.5 * sinzf * sinzf - 0.25;
    f3 = -0.5 * sinzf * std::cos(zf);
    const double sel = ee2_ * f2 + e3_ * f3;
    const double sil = xi2_ * f2 + xi3_ * f3;
    const double sll = xl2_ * f2 + xl3_ * f3 + xl4_ * sinzf;
    const double sghl = xgh2_ * f2 + xgh3_ * f3 + xgh4_ * sinzf;
    const double shll = xh2_ * f2 + xh3_ * f3;
    const double pe = ses + sel;
    const double pinc = sis + sil;
    const double pl = sls + sll;
    double pgh = sghs + sghl;
    double ph = shs + shll;

    inclp += pinc;
    ep += pe;
    const double sinip = std::sin(inclp);
    const double cosip = std::cos(inclp);
    // The test uses the inclination after pinc is added; from 0.2 radians, about 11.5 degrees, the
    // node and perigee terms are divided by sin i directly.
    if (inclp >= 0.2) {
        ph = ph / sinip;
        pgh = pgh - cosip * ph;
        argpp += pgh;
        nodep += ph;
        mp += pl;
        return;
    }
    // Near the equator the node is ill defined: apply the terms to vectors (Lyddane).
    const double sinop = std::sin(nodep);
    const double cosop = std::cos(nodep);
    double alfdp = sinip * sinop;
    double betdp = sinip * cosop;
    const double dalf = ph * cosop + pinc * cosip * sinop;
    const double dbet = -ph * sinop + pinc * cosip * cosop;
    alfdp += dalf;
    betdp += dbet;
    // The node is reduced to one turn before forming the longitude xls, so the unwrapping below
    // compares like with like.
    nodep = std::fmod(nodep, kTwoPi);
    double xls = mp + argpp + cosip * nodep;
    const double dls = pl + pgh - pinc * nodep * sinip;
    xls += dls;
    const double xnoh = nodep;
    nodep = std::atan2(alfdp, betdp);
    // atan2 gives an angle in [-pi, pi]; this keeps the new node within half a turn of the old.
    // With an old node of 6.2 and atan2 giving 0.1, the difference exceeds pi, so the node becomes
    // 0.1 + 2 pi, about 6.383.
    if (std::fabs(xnoh - nodep) > kPi) {
        nodep += nodep < xnoh ? kTwoPi : -kTwoPi;
    }
    mp += pl;
    // The perigee is recovered from the total longitude, so the sum of mean anomaly, perigee and
    // cos i times node keeps the periodic change.
    argpp = xls - mp - cosip * nodep;
}

// First adds the lunar-solar secular rates times t to the elements. For a resonant orbit it then
// integrates the resonance angle xli and mean motion xni from the epoch, replacing nm and mm with
// the results.
void Sgp4::IntegrateResonance(double t, double& em, double& argpm, double& inclm, double& mm,
                              double& nodem, double& nm) const {
    constexpr double fasx2 = 0.13130908;
    constexpr double fasx4 = 2.8843198;
    constexpr double fasx6 = 0.37448087;
    constexpr double g22 = 5.7686396;
    constexpr double g32 = 0.95240898;
    constexpr double g44 = 1.8014998;
    constexpr double g52 = 1.0508330;
    constexpr double g54 = 4.4108898;
    constexpr double stepp = 720.0;
    constexpr double step2 = 259200.0;

    // The earth's angle at t, from its angle at epoch and its rotation rate.
    const double theta = std::fmod(gsto_ + t * kRotationPerMinute, kTwoPi);
    em += dedt_ * t;
    inclm += didt_ * t;
    argpm += domdt_ * t;
    nodem += dnodt_ * t;
    mm += dmdt_ * t;
    if (irez_ == 0) {
        return;
    }

    // Half-day steps from the epoch toward t, then a Taylor step for the rest. Starting
    // from the epoch every time gives the same steps as carrying the state over.
    const double no = noUnkozai_;
    // Steps go toward t, backward for times before the epoch.
    const double delt = t > 0 ? stepp : -stepp;
    double atime = 0.0;
    double xni = no;
    double xli = xlamo_;
    double xndt = 0, xnddt = 0, xldot = 0, ft = 0;
    // Rates are worked out at the top of each round from the current xli and xni, so the last set
    // found is also used for the final partial step.
    for (;;) {
        if (irez_ != 2) {
            xndt = del1_ * std::sin(xli - fasx2) + del2_ * std::sin(2.0 * (xli - fasx4)) +
                   del3_ * std::sin(3.0 * (xli - fasx6));
            xldot = xni + xfact_;
            xnddt = del1_ * std::cos(xli - fasx2) + 2.0 * del2_ * std::cos(2.0 * (xli - fasx4)) +
                    3.0 * del3_ * std::cos(3.0 * (xli - fasx6));
            xnddt *= xldot;
        } else {
            const double xomi = argpo_ + argpdot_ * atime;
            const double x2omi = xomi + xomi;
            const double x2li = xli + xli;
            xndt = d2201_ * std::sin(x2omi + xli - g22) + d2211_ * std::sin(xli - g22) +
                   d3210_ * std::sin(xomi + xli - g32) + d3222_ * std::sin(-xomi + xli - g32) +
                   d4410_ * std::sin(x2omi + x2li - g44) + d4422_ * std::sin(x2li - g44) +
                   d5220_ * std::sin(xomi + xli - g52) + d5232_ * std::sin(-xomi + xli - g52) +
                   d5421_ * std::sin(xomi + x2li - g54) + d5433_ * std::sin(-xomi + x2li - g54);
            xldot = xni + xfact_;
            xnddt = d2201_ * std::cos(x2omi + xli - g22) + d2211_ * std::cos(xli - g22) +
                    d3210_ * std::cos(xomi + xli - g32) + d3222_ * std::cos(-xomi + xli - g32) +
                    d5220_ * std::cos(xomi + xli - g52) + d5232_ * std::cos(-xomi + xli - g52) +
                    2.0 * (d4410_ * std::cos(x2omi + x2li - g44) + d4422_ * std::cos(x2li - g44) +
                           d5421_ * std::cos(xomi + x2li - g54) +
                           d5433_ * std::cos(-xomi + x2li - g54));
            xnddt *= xldot;
        }
        // With t = 2000 minutes the loop steps from 0 to 720 and to 1440, then stops with ft =
        // 560; with t = 0 it stops at once, leaving nm = no and the angle at xlamo_.
        if (std::fabs(t - atime) < stepp) {
            ft = t - atime;
            break;
        }
        // step2 is 720 squared over 2, so each update is a second-order Taylor step of 720
        // minutes.
        xli += xldot * delt + xndt * step2;
        xni += xndt * delt + xnddt * step2;
        atime += delt;
    }
    // The mean anomaly is solved back out of the resonance angle: M = angle - 2 node + 2 theta for
    // the half-day case, M = angle - node - perigee + theta for the one-day case.
    nm = xni + xndt * ft + xnddt * ft * ft * 0.5;
    const double xl = xli + xldot * ft + xndt * ft * ft * 0.5;
    if (irez_ != 1) {
        mm = xl - 2.0 * nodem + 2.0 * theta;
    } else {
        mm = xl - nodem - argpm + theta;
    }
}

// Returns position in km and velocity in km/s at minutesSinceEpoch, or a message when the time is
// out of range or the orbit breaks down there.
Expected<StateVector, std::string> Sgp4::Propagate(double minutesSinceEpoch) const {
    const double t = minutesSinceEpoch;
    // Written as !(... <= ...) so NaN times fail here as well as times beyond kMaxMinutesFromEpoch
    // either side.
    if (!(std::fabs(t) <= kMaxMinutesFromEpoch)) {
        return Failure("the time is too far from the element set's epoch (or not a number)");
    }
    const GravityModel& g = gravity_;
    const double j3oj2 = g.j3 / g.j2;
    // The velocity unit in these coordinates in km/s: radiusKm times xke per minute over 60, about
    // 7.905 km/s.
    const double vkmpersec = g.radiusKm * g.xke / 60.0;

    // Secular changes from the earth's oblateness, linear in t; the node also takes a drag term in
    // t squared through nodecf_.
    const double xmdf = mo_ + mdot_ * t;
    const double argpdf = argpo_ + argpdot_ * t;
    const double nodedf = nodeo_ + nodedot_ * t;
    double argpm = argpdf;
    double mm = xmdf;
    const double t2 = t * t;
    double nodem = nodedf + nodecf_ * t2;
    // Drag factors: the axis is scaled by tempa squared, the eccentricity lowered by tempe, and
    // the mean anomaly advanced by noUnkozai_ times templ.
    double tempa = 1.0 - cc1_ * t;
    double tempe = bstar_ * cc4_ * t;
    double templ = t2cof_ * t2;

    // Near-earth orbits with a higher perigee also get the terms up to t to the fourth, and a
    // periodic part of the drag shared between mean anomaly and perigee.
    if (!simplified_) {
        const double delomg = omgcof_ * t;
        const double delmtemp = 1.0 + eta_ * std::cos(xmdf);
        const double delm = xmcof_ * (delmtemp * delmtemp * delmtemp - delmo_);
        const double temp = delomg + delm;
        mm = xmdf + temp;
        argpm = argpdf - temp;
        const double t3 = t2 * t;
        const double t4 = t3 * t;
        tempa = tempa - d2_ * t2 - d3_ * t3 - d4_ * t4;
        tempe = tempe + bstar_ * cc5_ * (std::sin(mm) - sinmao_);
        templ = templ + t3cof_ * t3 + t4 * (t4cof_ + t * t5cof_);
    }

    // Start from epoch values; deep-space orbits have them replaced by IntegrateResonance.
    double nm = noUnkozai_;
    double em = ecco_;
    double inclm = inclo_;
    if (deepSpace_) {
        IntegrateResonance(t, em, argpm, inclm, mm, nodem, nm);
    }
    // Checked before the pow below, which would give no usable axis for a zero or negative motion.
    if (!(nm > 0.0)) {
        return Failure("the mean motion fell to zero: the elements cannot be carried this far");
    }
    // The drag-shrunk axis: with tempa = 0.99 it is 0.9801 times the unperturbed axis, and the
    // mean motion recomputed from it rises by about 3 percent, 0.9801 to the power -1.5.
    const double am = std::pow(g.xke / nm, kTwoThirds) * tempa * tempa;
    nm = g.xke / std::pow(am, 1.5);
    em = em - tempe;
    // Small negative values down to -0.001 from the drag term are let through and raised to 1e-6
    // below, so later terms never work with a zero or negative eccentricity.
    if (!(em < 1.0 && em >= -0.001)) {
        return Failure(
            "the eccentricity left the range of an orbit (the satellite has decayed "
            "or the elements cannot be carried this far)");
    }
    if (em < 1.0e-6) {
        em = 1.0e-6;
    }
    // The angles are reduced to one turn, and the mean anomaly is taken again from the reduced
    // longitude so mean anomaly, perigee and node stay consistent.
    mm = mm + noUnkozai_ * templ;
    double xlm = mm + argpm + nodem;
    nodem = std::fmod(nodem, kTwoPi);
    argpm = std::fmod(argpm, kTwoPi);
    xlm = std::fmod(xlm, kTwoPi);
    mm = std::fmod(xlm - argpm - nodem, kTwoPi);

    // Working copies for the periodics; the inclination terms start from Create's epoch values and
    // are only recomputed for deep-space orbits, whose inclination changes.
    double ep = em;
    double xincp = inclm;
    double argpp = argpm;
    double nodep = nodem;
    double mp = mm;
    double sinip = std::sin(inclm);
    double cosip = std::cos(inclm);
    double aycof = aycof_;
    double xlcof = xlcof_;
    double con41 = con41_;
    double x1mth2 = x1mth2_;
    double x7thm1 = x7thm1_;
    if (deepSpace_) {
        ApplyDeepSpacePeriodics(t, ep, xincp, nodep, argpp, mp);
        // A negative inclination is turned into the same plane with a positive one by adding half
        // a turn to the node and taking it off the perigee.
        if (xincp < 0.0) {
            xincp = -xincp;
            nodep = nodep + kPi;
            argpp = argpp - kPi;
        }
        // Unlike the earlier test, this one takes exactly 0 and 1 as in range and rejects any
        // negative value.
        if (!(ep >= 0.0 && ep <= 1.0)) {
            return Failure(
                "the eccentricity with the moon's and sun's terms left the range of "
                "an orbit");
        }
        sinip = std::sin(xincp);
        cosip = std::cos(xincp);
        aycof = -0.5 * j3oj2 * sinip;
        const double onePlusCos =
            std::fabs(cosip + 1.0) > kNearRetrograde ? 1.0 + cosip : kNearRetrograde;
        xlcof = -0.25 * j3oj2 * sinip * (3.0 + 5.0 * cosip) / onePlusCos;
        const double cosisq = cosip * cosip;
        con41 = 3.0 * cosisq - 1.0;
        x1mth2 = 1.0 - cosisq;
        x7thm1 = 7.0 * cosisq - 1.0;
    }

    // Long-period periodics.
    const double axnl = ep * std::cos(argpp);
    // temp is 1 / p, the inverse of the semi-latus rectum from the mean elements, which scales the
    // long-period terms.
    double temp = 1.0 / (am * (1.0 - ep * ep));
    const double aynl = ep * std::sin(argpp) + temp * aycof;
    const double xl = mp + argpp + nodep + temp * xlcof * axnl;

    // Kepler's equation, with the step held below 0.95 radians for eccentric orbits.
    const double u = std::fmod(xl - nodep, kTwoPi);
    // Newton's method on Kepler's equation from u, at most 10 rounds until the change is below
    // 1e-12; if it has not settled by then the last value is used.
    double eo1 = u;
    // Only a start value large enough to enter the loop.
    double tem5 = 9999.9;
    double sineo1 = 0;
    double coseo1 = 0;
    for (int iteration = 1; std::fabs(tem5) >= 1.0e-12 && iteration <= 10; ++iteration) {
        sineo1 = std::sin(eo1);
        coseo1 = std::cos(eo1);
        tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
        tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
        // Steps are clamped to 0.95 radians in either direction so a highly eccentric orbit does
        // not overshoot.
        if (std::fabs(tem5) >= 0.95) {
            tem5 = tem5 > 0.0 ? 0.95 : -0.95;
        }
        eo1 = eo1 + tem5;
    }

    // Short-period periodics.
    const double ecose = axnl * coseo1 + aynl * sineo1;
    const double esine = axnl * sineo1 - aynl * coseo1;
    const double el2 = axnl * axnl + aynl * aynl;
    const double pl = am * (1.0 - el2);
    // Checked before the sqrt of pl below; written as !(...) so NaN fails too.
    if (!(pl >= 0.0)) {
        return Failure(
            "the orbit's semi-latus rectum went negative: the elements cannot be "
            "carried this far");
    }
    const double rl = am * (1.0 - ecose);
    // The radial rate and the rate along the track, in the canonical units later scaled by
    // vkmpersec.
    const double rdotl = std::sqrt(am) * esine / rl;
    const double rvdotl = std::sqrt(pl) / rl;
    const double betal = std::sqrt(1.0 - el2);
    temp = esine / (1.0 + betal);
    const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
    const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
    double su = std::atan2(sinu, cosu);
    const double sin2u = (cosu + cosu) * sinu;
    const double cos2u = 1.0 - 2.0 * sinu * sinu;
    temp = 1.0 / pl;
    const double temp1 = 0.5 * g.j2 * temp;
    const double temp2 = temp1 * temp;

    // Short-period corrections to the radius, the argument of latitude, the node, the inclination
    // and both rates; mrt is the corrected radius in earth radii.
    const double mrt = rl * (1.0 - 1.5 * temp2 * betal * con41) + 0.5 * temp1 * x1mth2 * cos2u;
    su = su - 0.25 * temp2 * x7thm1 * sin2u;
    const double xnode = nodep + 1.5 * temp2 * cosip * sin2u;
    const double xinc = xincp + 1.5 * temp2 * cosip * sinip * cos2u;
    const double mvt = rdotl - nm * temp1 * x1mth2 * sin2u / g.xke;
    const double rvdot = rvdotl + nm * temp1 * (x1mth2 * cos2u + 1.5 * con41) / g.xke;

    const double sinsu = std::sin(su);
    const double cossu = std::cos(su);
    const double snod = std::sin(xnode);
    const double cnod = std::cos(xnode);
    const double sini = std::sin(xinc);
    const double cosi = std::cos(xinc);
    // u is the unit vector toward the satellite and v the unit vector in the orbit plane ahead of
    // it, built from node, inclination and argument of latitude.
    const double xmx = -snod * cosi;
    const double xmy = cnod * cosi;
    const double ux = xmx * sinsu + cnod * cossu;
    const double uy = xmy * sinsu + snod * cossu;
    const double uz = sini * sinsu;
    const double vx = xmx * cossu - cnod * sinsu;
    const double vy = xmy * cossu - snod * sinsu;
    const double vz = sini * cossu;

    StateVector state;
    // Position scales earth radii to km; velocity combines the radial rate along u and the track
    // rate along v and scales by vkmpersec.
    state.positionKm = {mrt * ux * g.radiusKm, mrt * uy * g.radiusKm, mrt * uz * g.radiusKm};
    state.velocityKmPerS = {(mvt * ux + rvdot * vx) * vkmpersec,
                            (mvt * uy + rvdot * vy) * vkmpersec,
                            (mvt * uz + rvdot * vz) * vkmpersec};
    // mrt is in earth radii, so below 1 the satellite would be under the surface; the state
    // already built is then dropped.
    if (mrt < 1.0) {
        return Failure("the satellite has decayed: its orbit passes below the earth's surface");
    }
    // Velocity is not checked here; only a non-finite position component fails.
    for (const double value : state.positionKm) {
        if (!std::isfinite(value)) {
            return Failure("the model gave no finite position for this time");
        }
    }
    return state;
}

}  // namespace selvano::orbit
