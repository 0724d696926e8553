#include "monitor/protocol/spike_filter.h"

#include <cmath>

double SpikeFilter::Next(double reading) {
  oldest_ = middle_;
  middle_ = newest_;
  newest_ = reading;
  const double d1 = oldest_ - middle_;
  const double d2 = middle_ - newest_;
  // The middle value jumped away and came back: a spike, not a trend.
  // Dividing by the steps rather than multiplying by their inverse gives the
  // same double as the text of the rounded number would, so a steady 13.6
  // with a spike reads exactly 13.6 throughout.
  if (std::fabs(d1) > threshold_ && std::fabs(d2) > threshold_ && d1 * d2 < 0)
    middle_ = std::trunc(((oldest_ + newest_) * 0.5 + 0.5 / stepsPerUnit_) * stepsPerUnit_) / stepsPerUnit_;
  return middle_;
}
