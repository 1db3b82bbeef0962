// How surely a frame was heard as a whole, from how surely each of its characters was.
#pragma once

#include <cstddef>
#include <span>

namespace selvano {

// Each character's confidence says how likely it is among its position's alphabet, taken
// alone. A frame of many characters each fairly sure is still often wrong somewhere: its
// least sure character is given the probability that the whole frame is right (the product
// of all its characters' confidences, as each is heard on its own stretch of audio), so that
// the frame's lowest confidence tells how often such a frame is right. The others keep
// their own: a field is only marked where it holds the doubt.
void CarryFrameDoubt(std::span<float> confidence);

// How surely a character expected beforehand with probability prior was heard, among
// alphabet_size characters (the others equally likely beforehand), when its keying alone
// makes it as likely as heard_alone (the confidence with every character as likely
// beforehand): a character the audio clearly calls another one stays doubtful, one the
// audio barely tells stays about as sure as it was expected.
float ConfidenceExpected(float heard_alone, float prior, std::size_t alphabet_size);

}  // namespace selvano
