// What is done to a whole photograph before it is read: smoothed, turned back.
#pragma once

#include "imaging/photograph.h"

namespace mavo {

// The photograph blurred by a Gaussian of `sigmaPixels`, in its own sample format: for an open
// field, whose light varies slowly, so that its noise does not add to the image's.
void smoothPhotograph(Photograph& photograph, double sigmaPixels);

// The photograph of a stage turned clockwise by `degrees` about the pixel (centreX, centreY)
// (counted from the image's corner), turned back: the field where it lay at no turn, in the
// photograph's size; what comes in from beyond its edge is black. Decodes the photograph whole.
void turnPhotograph(Photograph& photograph, double degrees, double centreX, double centreY);

}  // namespace mavo
