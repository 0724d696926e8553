#pragma once

// Removes a one-answer spike from a series of readings: when the middle of the
// last three jumped away by more than the threshold and the newest came back,
// the middle becomes the mean of its neighbours, rounded to the nearest step.
// Each reading comes out one reading late, as the middle of the three.
class SpikeFilter {
 public:
  // stepsPerUnit: 10 rounds the mean to tenths, 1 to whole numbers.
  SpikeFilter(double threshold, double stepsPerUnit) : threshold_(threshold), stepsPerUnit_(stepsPerUnit) {}

  // Takes the newest reading and gives the middle one, after the spike check.
  double Next(double reading);

 private:
  double threshold_, stepsPerUnit_;
  double oldest_ = 0.0, middle_ = 0.0, newest_ = 0.0;
};
